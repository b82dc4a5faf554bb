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
