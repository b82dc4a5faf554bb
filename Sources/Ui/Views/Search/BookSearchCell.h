#pragma once
#include "Bases/BaseCollectionViewCell.h"
#include "Models/BookSearchModel.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;

// The narrower card of the suggestion strip: a sample cover with the title and author printed on
// it, the title under it and the author at the bottom.
class BookSearchCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit BookSearchCell(QWidget* parent = nullptr);

    ImageView* coverThumbImageView() const { return coverThumbImageView_; }
    LineLimitedLabel* titleThumbLabel() const { return titleThumbLabel_; }
    LineLimitedLabel* authorThumbLabel() const { return authorThumbLabel_; }
    LineLimitedLabel* nameBookLabel() const { return nameBookLabel_; }
    QWidget* frameNameBookView() const { return frameNameBookView_; }
    LineLimitedLabel* authorLabel() const { return authorLabel_; }

    // `coverPosition` is an entry of the cover table (0 to 12).
    void configureBookSearchCell(const BookSearchModel& book, int coverPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCard();

    ImageView* coverThumbImageView_;
    LineLimitedLabel* titleThumbLabel_;
    LineLimitedLabel* authorThumbLabel_;
    LineLimitedLabel* nameBookLabel_;
    QWidget* frameNameBookView_;
    LineLimitedLabel* authorLabel_;
};

}  // namespace vireloom
