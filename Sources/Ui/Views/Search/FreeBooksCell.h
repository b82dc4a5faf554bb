#pragma once
#include "Bases/BaseCollectionViewCell.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;
class RoundedView;

// A wide book card of the explore area: the cover box on the left with title and author printed
// over "book_sample_1", and title, author and subtitle beside it. Nothing fills it yet.
class FreeBooksCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit FreeBooksCell(QWidget* parent = nullptr);

    RoundedView* contentView() const { return contentView_; }
    ImageView* thumbBookImageView() const { return thumbBookImageView_; }
    QWidget* thumbView() const { return thumbView_; }
    QWidget* thumbCenterView() const { return thumbCenterView_; }
    LineLimitedLabel* thumbTitleLabel() const { return thumbTitleLabel_; }
    LineLimitedLabel* thumbAuthorLabel() const { return thumbAuthorLabel_; }
    QWidget* infoView() const { return infoView_; }
    LineLimitedLabel* titleLabel() const { return titleLabel_; }
    LineLimitedLabel* authorLabel() const { return authorLabel_; }
    LineLimitedLabel* subtitleLabel() const { return subtitleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCard();

    RoundedView* contentView_;
    ImageView* thumbBookImageView_;
    QWidget* thumbView_;
    QWidget* thumbCenterView_;
    LineLimitedLabel* thumbTitleLabel_;
    LineLimitedLabel* thumbAuthorLabel_;
    QWidget* infoView_;
    LineLimitedLabel* titleLabel_;
    LineLimitedLabel* authorLabel_;
    LineLimitedLabel* subtitleLabel_;
};

}  // namespace vireloom
