#include "HeaderNavigation.h"

#include <QPointer>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/SymbolButton.h"
#include "Framework/NavigationController.h"
#include "Framework/TapStream.h"

namespace vireloom {

void bindHeaderNavigation(ViewController& screen, ScreenHeader& header, DisposeBag& bag) {
    QPointer<ViewController> self(&screen);
    throttledTaps(tapStream(header.backButton()))
        .subscribe([self](const Unit&) {
            if (!self) return;
            // A tap that arrives after the pop finds the screen off the stack and pops nothing else.
            auto* nav = self->navigationController();
            if (nav && nav->topViewController() == self.data()) nav->popViewController(true);
        })
        .disposed(bag);
    throttledTaps(tapStream(header.closeButton()))
        .subscribe([self](const Unit&) {
            if (self) self->dismiss(true);
        })
        .disposed(bag);
}

}  // namespace vireloom
