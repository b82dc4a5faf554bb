/*
 * Declares the control bar widget, whose buttons are exposed through getters and whose five
 * std::function members are what a tap finally runs; an owner assigns them after construction.
 */
#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

namespace vireloom {

class RoundedView;
class SymbolButton;

// The player panel's control bar: previous chapter, back 5 s, play/pause, forward 5 s, next chapter.
class AudioControlView : public QWidget {
    Q_OBJECT
public:
    explicit AudioControlView(QWidget* parent = nullptr);

    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* nextButton() const { return nextButton_; }
    RoundedView* frameBtnView() const { return frameBtnView_; }
    SymbolButton* playPauseButton() const { return playPauseButton_; }
    SymbolButton* back5sButton() const { return back5sButton_; }
    SymbolButton* next5sButton() const { return next5sButton_; }

    // Any of these may stay empty; a tap on its button then does nothing.
    std::function<void()> backAction;
    std::function<void()> nextAction;
    std::function<void()> forward5Seconds;
    std::function<void()> backward5Seconds;
    std::function<void()> playOrPauseAction;

    void updatePlayPauseIcon(bool playing);
    QString playPauseImageName() const { return playPauseImageName_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    SymbolButton* backButton_;
    RoundedView* frameBtnView_;
    SymbolButton* playPauseButton_;
    SymbolButton* nextButton_;
    SymbolButton* back5sButton_;
    SymbolButton* next5sButton_;
    // Set by updatePlayPauseIcon to ic_play or ic_pause, so it tells which icon shows.
    QString playPauseImageName_;
    // Owns the tap subscriptions, so they end with the view.
    DisposeBag disposeBag_;
};

}  // namespace vireloom
