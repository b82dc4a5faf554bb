#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "Rx/Disposable.h"
#include "Services/ChapterPlaylist.h"

class QLabel;

namespace vireloom {

class ImageView;
class LineLimitedLabel;
class RoundedView;
class SymbolButton;

// The floating card at the bottom of the window: the chapter being listened to, play/pause and
// next. Configuring it for a chapter also stores the book's reading progress.
class MiniPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit MiniPlayerView(QWidget* parent = nullptr);
    ~MiniPlayerView() override;

    SymbolButton* button() const { return button_; }
    ImageView* thumbBookView() const { return thumbBookView_; }
    LineLimitedLabel* nameBookLabel() const { return nameBookLabel_; }
    LineLimitedLabel* authorBookLabel() const { return authorBookLabel_; }
    QLabel* chapterLabel() const { return chapterLabel_; }
    QLabel* infoBookLabel() const { return infoBookLabel_; }
    RoundedView* frameButtonView() const { return frameButtonView_; }
    SymbolButton* playPauseButton() const { return playPauseButton_; }
    SymbolButton* nextButton() const { return nextButton_; }
    RoundedView* containerView() const { return containerView_; }

    bool isCheckAudio = false;
    ChapterPlaylist::NextStep nextStep = ChapterPlaylist::NextStep::openCurrent;
    int currentIndex = 0;
    int countArr = 0;
    std::function<void(int)> tapAction;
    std::function<void()> nextAction;

    // Shows the chapter and records the book's progress (found in the library by `bookId`).
    void configureMiniPlayer(const QString& chapterTitle, int index, const std::string& bookId);
    // The image name the play/pause button shows ("ic_play" or "ic_pause").
    QString playPauseImageName() const { return playPauseImageName_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupViews();
    void layoutViews();
    void bindControls();
    void setPlayPauseImage(const QString& name);
    void onNext();

    RoundedView* containerView_;
    ImageView* thumbBookView_;
    LineLimitedLabel* nameBookLabel_;
    LineLimitedLabel* authorBookLabel_;
    QLabel* infoBookLabel_;
    QLabel* chapterLabel_;
    SymbolButton* nextButton_;
    RoundedView* frameButtonView_;
    SymbolButton* playPauseButton_;
    SymbolButton* button_;
    QString playPauseImageName_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
