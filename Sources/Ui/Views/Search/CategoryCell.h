#pragma once
#include <QColor>
#include <optional>

#include "Bases/BaseCollectionViewCell.h"
#include "Models/CategoryModel.h"

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;

// One category tag: a rounded pill with the category's icon and title.
class CategoryCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit CategoryCell(QWidget* parent = nullptr);

    RoundedView* bgView() const { return bgView_; }
    ImageView* cateIconImageView() const { return cateIconImageView_; }
    QLabel* cateNameLabel() const { return cateNameLabel_; }
    const std::optional<CategoryModel>& cateModel() const { return cateModel_; }

    const QColor bgInitColor;
    const QColor bgSelectColor;
    const QColor bgUnSelectColor;

    void configureCategoryCell(const CategoryModel& model);
    // The selected look (ink pill, bold cream title) or the plain one.
    void applySelectedLook(bool selected);

protected:
    void prepareForReuse() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RoundedView* bgView_;
    ImageView* cateIconImageView_;
    QLabel* cateNameLabel_;
    std::optional<CategoryModel> cateModel_;
};

}  // namespace vireloom
