#pragma once
#include "Bases/BaseCollectionViewCell.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;
class RoundedView;

// The book card of the result grid and the library: a sample cover with the title and author
// printed on it, and under it the title, author and subtitle. Hosts set the texts and cover.
class BookCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit BookCell(QWidget* parent = nullptr);

    RoundedView* contentView() const { return contentView_; }
    ImageView* bgThumbImageView() const { return bgThumbImageView_; }
    QWidget* thumbView() const { return thumbView_; }
    QWidget* frameNameView() const { return frameNameView_; }
    LineLimitedLabel* thumbTitleLabel() const { return thumbTitleLabel_; }
    LineLimitedLabel* thumbAuthorLabel() const { return thumbAuthorLabel_; }
    LineLimitedLabel* titleLabel() const { return titleLabel_; }
    LineLimitedLabel* authorLabel() const { return authorLabel_; }
    LineLimitedLabel* subtitleLabel() const { return subtitleLabel_; }

    // The host's usual filling: texts of the book and the named cover.
    void fill(const QString& title, const QString& author, const QString& subtitle, const QString& cover);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCard();

    RoundedView* contentView_;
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
