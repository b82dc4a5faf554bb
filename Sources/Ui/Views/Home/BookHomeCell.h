#pragma once
#include "Bases/BaseCollectionViewCell.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;
struct BookModel;
struct BookSearchModel;

// A cover with its title and author printed over it: the books on the home shelf and the home
// suggestions. Its inner layout keeps fixed sizes at any cell size.
class BookHomeCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit BookHomeCell(QWidget* parent = nullptr);

    ImageView* bgSeletedView() const { return bgSeletedView_; }
    QWidget* frameTitleLabel() const { return frameTitleLabel_; }
    LineLimitedLabel* titleLabel() const { return titleLabel_; }
    LineLimitedLabel* authorLabel() const { return authorLabel_; }

    // The book's title and author over the named cover (no picture when the name has none).
    void configureBook(const BookModel& book, const QString& imageName);
    void configureSuggestedBook(const BookSearchModel& book, const QString& imageName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void configure(const QString& title, const QString& author, const QString& imageName);

    ImageView* bgSeletedView_;
    QWidget* frameTitleLabel_;
    LineLimitedLabel* titleLabel_;
    LineLimitedLabel* authorLabel_;
};

}  // namespace vireloom
