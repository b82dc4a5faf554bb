#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Framework/LayoutConstraint.h"
#include "Models/BookModel.h"
#include "Views/Detail/DetailViewControllerDelegate.h"
#include "Views/Overview/CoverBookViewDelegate.h"
#include "Views/Summarize/SummarizingDelegate.h"

class QScrollArea;

namespace vireloom {

class AboutBookView;
class BasicInfoBookView;
class ChapterBookSum;
class DetailViewModel;
class MainButton;
class RoundedView;
class SymbolButton;
class ThumbBookSumarizeView;

// The overview page of a stored book: cover, facts, about text and chapter rows, and an action bar
// with Continue summarizing, delete, Listen and Read.
class CoverViewController : public BaseViewController,
                            public SummarizingDelegate,
                            public DetailViewControllerDelegate,
                            public CoverBookViewDelegate {
    Q_OBJECT
public:
    CoverViewController();
    ~CoverViewController() override;

    // Set by the opener before the page loads; never replaced. It names the book: what the page shows
    // and hands on (progress, last chapter, chapters) is the library's current copy of it.
    std::optional<BookModel> bookModel;
    std::optional<BookModel> currentBook() const;
    const std::vector<ChapterModel>& chapterArr() const { return chapterArr_; }

    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* coverBookButton() const { return coverBookButton_; }
    ThumbBookSumarizeView* thumbBookSumarizeView() const { return thumbBookSumarizeView_; }
    BasicInfoBookView* basicInfoBookView() const { return basicInfoBookView_; }
    AboutBookView* aboutBookView() const { return aboutBookView_; }
    ChapterBookSum* chapterBookSum() const { return chapterBookSum_; }
    RoundedView* contentBottomView() const { return contentBottomView_; }
    MainButton* continueSumButton() const { return continueSumButton_; }
    SymbolButton* deleteButton() const { return deleteButton_; }
    MainButton* readButton() const { return readButton_; }
    MainButton* listenButton() const { return listenButton_; }
    QScrollArea* scrollView() const { return scrollView_; }

    void configureCover();
    void refreshCoverProgress();
    void openReader(bool readMode);
    void openChapter(int index);
    void continueSummarizing();
    void openCoverPicker();
    void confirmDelete();
    void handleCoverPopupAccept();

    void summarizingDidFinish() override;
    void openSupportMail(const QString& description, const QString& code) override;
    void detailDidClose(const std::vector<ChapterModel>& chapters) override;
    void didSelectCover(const QString& imageName) override;

protected:
    // Fits any window height: its page scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;
    void viewWillAppear(bool animated) override;

private:
    void presentDetail(const BookModel& book, std::int64_t index, bool readMode);
    // The mini player is plugged in here.
    void hideMiniPlayer();
    void reloadChapterRows();

    std::shared_ptr<DetailViewModel> viewModel_;
    std::vector<ChapterModel> chapterArr_;
    RoundedView* secondBgView_ = nullptr;
    SymbolButton* backButton_ = nullptr;
    SymbolButton* coverBookButton_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    ThumbBookSumarizeView* thumbBookSumarizeView_ = nullptr;
    BasicInfoBookView* basicInfoBookView_ = nullptr;
    AboutBookView* aboutBookView_ = nullptr;
    ChapterBookSum* chapterBookSum_ = nullptr;
    RoundedView* contentBottomView_ = nullptr;
    RoundedView* bottomLineView_ = nullptr;
    MainButton* continueSumButton_ = nullptr;
    SymbolButton* deleteButton_ = nullptr;
    MainButton* readButton_ = nullptr;
    MainButton* listenButton_ = nullptr;
    ConstraintPtr bottomHeight_;
    ConstraintPtr continueHeight_;
};

}  // namespace vireloom
