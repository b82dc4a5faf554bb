#pragma once
#include "Components/Others/RoundedView.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;

// The guided tour's example book card, laid over the first search result: the "book_sample_1"
// cover with the title and author printed on it, and the title, author and subtitle below. Its
// owner writes the texts; the card has no actions.
class GuideBookView : public RoundedView {
    Q_OBJECT
public:
    explicit GuideBookView(QWidget* parent = nullptr);

    ImageView* bgThumbImageView() const { return bgThumbImageView_; }
    QWidget* thumbView() const { return thumbView_; }
    QWidget* frameNameView() const { return frameNameView_; }
    LineLimitedLabel* thumbTitleLabel() const { return thumbTitleLabel_; }
    LineLimitedLabel* thumbAuthorLabel() const { return thumbAuthorLabel_; }
    LineLimitedLabel* titleLabel() const { return titleLabel_; }
    LineLimitedLabel* authorLabel() const { return authorLabel_; }
    LineLimitedLabel* subtitleLabel() const { return subtitleLabel_; }

    // Sets the cover and lower texts together (title and author on both).
    void setBook(const QString& title, const QString& author, const QString& subtitle);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void styling();
    void layout();
    void fitTexts();

    ImageView* bgThumbImageView_;
    QWidget* thumbView_;
    QWidget* frameNameView_;
    LineLimitedLabel* thumbTitleLabel_;
    LineLimitedLabel* thumbAuthorLabel_;
    LineLimitedLabel* titleLabel_;
    LineLimitedLabel* authorLabel_;
    LineLimitedLabel* subtitleLabel_;
};

}  // namespace vireloom
