#pragma once
#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ElidedLabel;
class ImageView;

// A cover of the picker, drawn as the book would look with it: the title and author over it.
class CoverBookCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit CoverBookCell(QWidget* parent = nullptr);
    ImageView* imageView() const { return imageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ElidedLabel* authorLabel() const { return authorLabel_; }
    void configure(const QString& cover, const QString& title, const QString& author);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Up to four lines of the cell's width, then cut: measured again whenever the width changes.
    void fitTitle();

    ImageView* imageView_;
    QLabel* titleLabel_;
    ElidedLabel* authorLabel_;  // one line, ending in an ellipsis when the name is longer
};

}  // namespace vireloom
