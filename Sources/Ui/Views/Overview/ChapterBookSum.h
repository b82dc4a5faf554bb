#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Models/BookModel.h"

class QLabel;
class QVBoxLayout;

namespace vireloom {

class ChapterSummarizeView;

// "What’s inside?" and one row per chapter; summarised rows open the reader at their chapter.
class ChapterBookSum : public QWidget {
    Q_OBJECT
public:
    explicit ChapterBookSum(QWidget* parent = nullptr);

    QLabel* whatInside() const { return whatInside_; }
    std::vector<ChapterSummarizeView*> rows() const;

    std::function<void(int)> onNavigateAction;

    // Replaces every row; each keeps its own copy of the book and its chapter.
    void reloadChapterRows(const std::vector<ChapterModel>& chapters, const BookModel& book);
    void handleRowTap(const BookModel& book, const ChapterModel& chapter, int index);

private:
    QLabel* whatInside_;
    QWidget* chapterStackView_;
    QVBoxLayout* stackLayout_;
};

}  // namespace vireloom
