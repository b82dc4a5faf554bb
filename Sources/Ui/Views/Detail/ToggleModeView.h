#pragma once
#include <QWidget>
#include <functional>

#include "Framework/LayoutConstraint.h"
#include "Rx/Disposable.h"

namespace vireloom {

class RoundedView;
class SymbolButton;

// The read/listen switch: a dark pill with a read and a listen icon and a round marker that slides
// under the chosen one. It keeps no mode; every tap reports, also on the side already chosen.
class ToggleModeView : public QWidget {
    Q_OBJECT
public:
    explicit ToggleModeView(QWidget* parent = nullptr);

    RoundedView* frameView() const { return frameView_; }
    SymbolButton* readIconBtn() const { return readIconBtn_; }
    SymbolButton* listenIconBtn() const { return listenIconBtn_; }
    RoundedView* selectView() const { return selectView_; }
    QWidget* spacingView() const { return spacingView_; }

    // true = read, false = listen.
    std::function<void(bool)> changeMode;

    // Slides the marker (0.3 s) to the side of `read`, then reports it.
    void setMode(bool read);
    // The marker to the listen side at once, without a report.
    void moveSelectionToListen();
    // Where the marker is headed: true on the read side.
    bool markerOnRead() const;

    QSize sizeHint() const override;

private:
    void moveMarker(bool read, bool animated);
    void report(bool read);

    RoundedView* frameView_;
    RoundedView* selectView_;
    QWidget* spacingView_;
    SymbolButton* readIconBtn_;
    SymbolButton* listenIconBtn_;
    ConstraintPtr markerConstraint_;
    double markerTarget_ = 0;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
