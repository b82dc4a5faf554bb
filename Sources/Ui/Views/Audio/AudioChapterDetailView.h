#pragma once
#include <QWidget>

#include "Models/BookModel.h"

class QLabel;

namespace vireloom {

class ImageView;

// The cover at the top of the listen view, with the book's title and author printed on it.
class AudioChapterDetailView : public QWidget {
    Q_OBJECT
public:
    explicit AudioChapterDetailView(QWidget* parent = nullptr);

    ImageView* bookImage() const { return bookImage_; }
    QLabel* titleBookLabel() const { return titleBookLabel_; }
    QLabel* authorBookLabel() const { return authorBookLabel_; }

    void configureBookHeader(const BookModel& book);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    ImageView* bookImage_;
    QLabel* titleBookLabel_;
    QLabel* authorBookLabel_;
};

}  // namespace vireloom
