#pragma once
#include <QWidget>

#include "Models/BookModel.h"

namespace vireloom {

class ImageView;
class LineLimitedLabel;

// The cover at the top of the listen view, with the book's title and author printed on it.
class AudioChapterDetailView : public QWidget {
    Q_OBJECT
public:
    explicit AudioChapterDetailView(QWidget* parent = nullptr);

    ImageView* bookImage() const { return bookImage_; }
    LineLimitedLabel* titleBookLabel() const { return titleBookLabel_; }
    LineLimitedLabel* authorBookLabel() const { return authorBookLabel_; }

    void configureBookHeader(const BookModel& book);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    ImageView* bookImage_;
    LineLimitedLabel* titleBookLabel_;
    LineLimitedLabel* authorBookLabel_;
};

}  // namespace vireloom
