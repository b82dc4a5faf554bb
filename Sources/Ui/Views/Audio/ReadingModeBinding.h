#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "Rx/Disposable.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"

namespace vireloom {

// Applies the reader's colour mode to `view` now and on every change, on the main scheduler, while
// the view lives.
template <class View>
void bindReadingMode(View* view, DisposeBag& bag, void (View::*apply)(const QString&)) {
    QPointer<View> self(view);
    ModelManagerImpl::shared()
        .readingModePublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self, apply](const std::string& mode) {
            if (self) (self->*apply)(QString::fromStdString(mode));
        })
        .disposed(bag);
}

}  // namespace vireloom
