#pragma once
#include "Framework/CollectionViewCell.h"
#include "Rx/Disposable.h"

namespace vireloom {

// A collection cell with a dispose bag that lasts as long as the cell object, reuse or not.
class BaseCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit BaseCollectionViewCell(QWidget* parent = nullptr) : CollectionViewCell(parent) {}
    DisposeBag& disposeBag() { return disposeBag_; }

protected:
    DisposeBag disposeBag_;
};

}  // namespace vireloom
