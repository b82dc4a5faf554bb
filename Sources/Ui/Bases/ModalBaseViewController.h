#pragma once
#include <QPointer>

#include "Framework/ViewController.h"
#include "Rx/Disposable.h"

namespace vireloom {

class ModalHeader;
class ScreenHeader;

// The base of the bottom sheets: a grab-indicator header and a title bar (made on first use), the
// header's back and close bindings, and the sheet's presentation settings. Its views are built one
// main-queue turn after loading.
class ModalBaseViewController : public ViewController {
    Q_OBJECT
public:
    ModalBaseViewController();
    ~ModalBaseViewController() override;

    // Made on first use, outside any view; the sheet adds them where it wants them.
    ModalHeader* modalHeader();
    ScreenHeader* screenHeader();

    // Content heights of the sheet: 650 scaled unless a sheet says otherwise.
    virtual double shortFormHeight() const;
    virtual double longFormHeight() const;
    // The height the sheet's layout is made for; a window too short for the whole sheet shows a
    // shorter one whose page scrolls under the pinned rows (pinToSheet). 0: the sheet fits any height
    // by itself.
    virtual double designContentHeight() const { return shortFormHeight(); }
    // Keeps `child` (a constrained child of the root view: a footer, an overlay) on the sheet while the
    // page scrolls.
    static void pinToSheet(QWidget* child);

    // Back pops the sheet from its navigation stack, close dismisses it (300 ms, latest wins).
    void bindModalHeaderButtons();

    BottomSheetOptions bottomSheetOptions() const override;
    DisposeBag& disposeBag() { return disposeBag_; }

protected:
    void viewDidLoad() override;
    virtual void setupViews() {}
    virtual void setupRx() {}

    DisposeBag disposeBag_;

private:
    QPointer<ModalHeader> modalHeader_;
    QPointer<ScreenHeader> screenHeader_;
};

}  // namespace vireloom
