/*
 * Declares the book-facts block, whose accessors hand out its labels and progress bar for callers
 * to fill. The frame around the progress caption stays private.
 */
#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class LineProgressView;

// The overview page's facts: chapter count, title, author, subtitle and reading progress.
class BasicInfoBookView : public QWidget {
    Q_OBJECT
public:
    explicit BasicInfoBookView(QWidget* parent = nullptr);

    QLabel* countChapLabel() const { return countChapLabel_; }
    QLabel* titleBookLabel() const { return titleBookLabel_; }
    QLabel* authorBookLabel() const { return authorBookLabel_; }
    QLabel* subtitleBookLabel() const { return subtitleBookLabel_; }
    LineProgressView* progressView() const { return progressView_; }
    QLabel* progressLabel() const { return progressLabel_; }

private:
    QLabel* countChapLabel_;
    QLabel* titleBookLabel_;
    QLabel* authorBookLabel_;
    QLabel* subtitleBookLabel_;
    // Parent of the progress bar and caption, which are placed by anchors inside it rather than by
    // the column.
    QWidget* frameProgressView_;
    LineProgressView* progressView_;
    QLabel* progressLabel_;
};

}  // namespace vireloom
