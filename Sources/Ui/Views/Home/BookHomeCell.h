#pragma once
#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;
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
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* authorLabel() const { return authorLabel_; }

    // The book's title and author over the named cover (no picture when the name has none).
    void configureBook(const BookModel& book, const QString& imageName);
    void configureSuggestedBook(const BookSearchModel& book, const QString& imageName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void configure(const QString& title, const QString& author, const QString& imageName);

    ImageView* bgSeletedView_;
    QWidget* frameTitleLabel_;
    QLabel* titleLabel_;
    QLabel* authorLabel_;
};

}  // namespace vireloom
