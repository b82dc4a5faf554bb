/*
 * Configures the app's bottom sheets: the constructor picks the bottom-sheet style,
 * bottomSheetOptions turns shortFormHeight into the presentation settings, and viewDidLoad defers
 * setupViews, setupRx and the scrolling root by one main-queue turn. The two headers are made
 * lazily into QPointer fields and bound through the same bindHeaderNavigation used by full
 * screens.
 */
#include "ModalBaseViewController.h"

#include <QWidget>

#include "Bases/HeaderNavigation.h"
#include "Components/Header/ModalHeader.h"
#include "Components/Header/ScreenHeader.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/ScrollingRoot.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

ModalBaseViewController::ModalBaseViewController() { setModalPresentationStyle(ModalPresentationStyle::bottomSheet); }

// A header placed in a view belongs to that view; only parentless headers, never placed, are
// deleted here.
ModalBaseViewController::~ModalBaseViewController() {
    for (QWidget* w : {static_cast<QWidget*>(modalHeader_.data()), static_cast<QWidget*>(screenHeader_.data())})
        if (w && !w->parentWidget()) delete w;
}

ModalHeader* ModalBaseViewController::modalHeader() {
    if (!modalHeader_) modalHeader_ = new ModalHeader;
    return modalHeader_;
}

ScreenHeader* ModalBaseViewController::screenHeader() {
    if (!screenHeader_) screenHeader_ = new ScreenHeader;
    return screenHeader_;
}

double ModalBaseViewController::shortFormHeight() const { return scaled(650); }
double ModalBaseViewController::longFormHeight() const { return scaled(650); }

BottomSheetOptions ModalBaseViewController::bottomSheetOptions() const {
    BottomSheetOptions o;
    // The sheet opens at its short form; both forms are the same for every sheet of the app.
    o.height = shortFormHeight();
    o.cornerRadius = scaled(30);
    o.topOffset = 21;  // no top safe-area inset on the desktop
    o.dimAlpha = 0.7;
    o.tapDimToDismiss = true;
    o.dragToDismiss = true;
    o.transitionDuration = 0.5;
    return o;
}

void ModalBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The views come one main-queue turn later; the queued block keeps the sheet until it runs.
    auto strong = weak_from_this().lock();
    QPointer<ModalBaseViewController> self(this);
    sharedSchedulers().main->schedule([strong, self] {
        if (!self) return;
        // setupViews runs before setupRx, and both before the scrolling root is installed, so the
        // root wraps views that already exist.
        self->setupViews();
        self->setupRx();
        QPointer<ModalBaseViewController> sheet = self;
        // Gives the scrolling root designContentHeight, 650 scaled by default, or 0 once the sheet
        // is gone.
        ScrollingRoot::install(self->view(), [sheet]() -> double { return sheet ? sheet->designContentHeight() : 0; });
    });
}

void ModalBaseViewController::pinToSheet(QWidget* child) { ScrollingRoot::pin(child); }

void ModalBaseViewController::bindModalHeaderButtons() { bindHeaderNavigation(*this, *screenHeader(), disposeBag_); }

}  // namespace vireloom
