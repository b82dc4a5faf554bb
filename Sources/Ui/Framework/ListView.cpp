/*
 * Makes a collection view a plain list by giving its flow layout zero spacing and items as wide as
 * the available width and as tall as the row height.
 */
#include "ListView.h"

#include "Framework/FlowLayout.h"

namespace vireloom {

ListView::ListView(QWidget* parent) : ListView(std::make_shared<FlowLayout>(), parent) {}

ListView::ListView(std::shared_ptr<FlowLayout> flow, QWidget* parent) : CollectionView(flow, parent), flow_(flow) {
    flow_->setMinimumLineSpacing(0);
    flow_->setMinimumInteritemSpacing(0);
    applySizes();
}

void ListView::setRowHeight(double height) {
    rowHeight_ = height;
    applySizes();
}

void ListView::setRowHeightProvider(std::function<double(int)> provider) {
    heightProvider_ = std::move(provider);
    applySizes();
}

void ListView::applySizes() {
    // Reads heightProvider_ and rowHeight_ at each call, so a per-row provider wins over the fixed
    // height; with none, width 320 gives 320 by 44 rows.
    flow_->setItemSizeProvider([this](int index, QSizeF available) {
        return QSizeF(available.width(), heightProvider_ ? heightProvider_(index) : rowHeight_);
    });
}

}  // namespace vireloom
