#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

namespace vireloom {

class MainButton;
class SymbolButton;

// The player panel's bar while a chapter has no audio: previous chapter, "Generate Audio", next.
class GenAudioView : public QWidget {
    Q_OBJECT
public:
    explicit GenAudioView(QWidget* parent = nullptr);

    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* nextButton() const { return nextButton_; }
    MainButton* genAudioButton() const { return genAudioButton_; }

    std::function<void()> backAction;
    std::function<void()> nextAction;
    std::function<void()> genAudioAction;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SymbolButton* backButton_;
    MainButton* genAudioButton_;
    SymbolButton* nextButton_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
