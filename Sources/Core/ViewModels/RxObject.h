#pragma once
#include "Rx/Disposable.h"

namespace vireloom {

// Base of every view model: owns the bag its subscriptions end with.
class RxObject {
public:
    RxObject() = default;
    virtual ~RxObject() = default;
    RxObject(const RxObject&) = delete;
    RxObject& operator=(const RxObject&) = delete;

    DisposeBag& disposeBag() { return disposeBag_; }

protected:
    DisposeBag disposeBag_;
};

}  // namespace vireloom
