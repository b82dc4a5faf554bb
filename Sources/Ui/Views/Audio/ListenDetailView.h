#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "Models/BookModel.h"
#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class AudioChapterDetailView;
class AudioPlayerView;
class LineLimitedLabel;

// The detail screen's listen mode: the cover, the chapter's place and title, and the player panel.
// Changing the chapter hands the book to the playlist; the end of a chapter's audio moves the view
// on to the next summarised chapter.
class ListenDetailView : public QWidget {
    Q_OBJECT
public:
    explicit ListenDetailView(QWidget* parent = nullptr);

    AudioChapterDetailView* audioChapterDetailView() const { return audioChapterDetailView_; }
    AudioPlayerView* audioPlayerView() const { return audioPlayerView_; }
    QLabel* countChapterLabel() const { return countChapterLabel_; }
    LineLimitedLabel* titleBookLabel() const { return titleBookLabel_; }
    // The least height that shows the player, the chapter's count and title and a cover still worth
    // looking at, in the compact layout.
    int leastHeight() const;

    // Set by the detail screen before it asks for a chapter.
    std::optional<BookModel> bookModel;
    std::vector<ChapterModel> chapterArr;
    int currentIndex = 0;

    std::function<void()> openSumPopupAction;
    std::function<void(float)> onChangeProgressAction;
    std::function<void(int)> onChangeIndexAction;
    std::function<void()> genAudioAction;

    void changeChapter(int index, bool autoPlay);
    void changeChapterWithoutAutoPlay(int index) { changeChapter(index, false); }
    void showPreviousChapter();
    void showNextChapter();
    void followPlaybackFinished();
    void applyReadingMode(const QString& mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void bind();
    void setButtonAlphas(double back, double next);

    AudioChapterDetailView* audioChapterDetailView_;
    AudioPlayerView* audioPlayerView_;
    QLabel* countChapterLabel_;
    LineLimitedLabel* titleBookLabel_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
