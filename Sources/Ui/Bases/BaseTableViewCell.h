#pragma once
#include "Framework/CollectionViewCell.h"
#include "Rx/Disposable.h"

namespace vireloom {

// A row of a list view (lists are one-column collection views here) with a dispose bag that lasts
// as long as the cell object, reuse or not.
class BaseTableViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit BaseTableViewCell(QWidget* parent = nullptr) : CollectionViewCell(parent) {}
    DisposeBag& disposeBag() { return disposeBag_; }

protected:
    DisposeBag disposeBag_;
};

}  // namespace vireloom
