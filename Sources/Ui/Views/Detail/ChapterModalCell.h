#pragma once
#include "Bases/BaseTableViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;

// A row of the chapter list: the chapter's title with a chevron, a divider under it.
class ChapterModalCell : public BaseTableViewCell {
    Q_OBJECT
public:
    explicit ChapterModalCell(QWidget* parent = nullptr);

    QWidget* containerView() const { return containerView_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* chapterLabel() const { return chapterLabel_; }
    RoundedView* lineView() const { return lineView_; }
    QColor backgroundColor() const { return background_; }

    // Dimmed (0.4) for a chapter not summarised yet.
    void configure(const QString& title, bool summarised);
    void applyReadingMode(const QString& mode);

    // The row's height for `title` in a list `width` wide.
    static double heightFor(const QString& title, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* containerView_;
    ImageView* iconImageView_;
    QLabel* chapterLabel_;
    RoundedView* lineView_;
    QColor background_;
};

}  // namespace vireloom
