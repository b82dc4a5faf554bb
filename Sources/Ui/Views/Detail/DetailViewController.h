#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Models/BookModel.h"
#include "Views/Summarize/SummarizingDelegate.h"

class QLabel;
class QScrollArea;

namespace vireloom {

class DetailViewControllerDelegate;

// The book's reader. For now a plain placeholder: on set-up it takes the library's copy of the
// book (same id) in place of `bookModel`, stamps the book's open time and shows the chapter at
// `currentIndex` as plain text; its close button dismisses it.
class DetailViewController : public BaseViewController, public SummarizingDelegate {
    Q_OBJECT
public:
    DetailViewController() = default;

    // Set by the opener before presentation.
    std::weak_ptr<DetailViewControllerDelegate> updateDelegate;
    bool isCover = false;
    std::optional<BookModel> bookModel;
    std::int64_t currentIndex = 0;
    bool isReadMode = true;

    // The book's chapters as last read from the library.
    const std::vector<ChapterModel>& chapterArr() const { return chapterArr_; }
    QLabel* chapterTitleLabel() const { return chapterTitleLabel_; }
    QLabel* chapterContentLabel() const { return chapterContentLabel_; }

    // How the summarising screens open a finished book: in read mode at its last read chapter, as
    // the root of a new navigation controller presented over full screen, animated, by `presenter`.
    static void openReader(ViewController& presenter, const BookModel& book);

    void summarizingDidFinish() override;
    void openSupportMail(const QString& description, const QString& code) override;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    // Takes the library's copy of the book and shows it; nothing when the library has none.
    void reloadBookFromLibrary();
    void showCurrentChapter();
    void closeDetail();

    std::vector<ChapterModel> chapterArr_;
    QScrollArea* scrollArea_ = nullptr;
    QLabel* chapterTitleLabel_ = nullptr;
    QLabel* chapterContentLabel_ = nullptr;
};

}  // namespace vireloom
