#pragma once

class QWidget;

namespace vireloom {

class CollectionView;
class CollectionViewCell;

// What a collection view shows; asked each time, only for the items in view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItems(CollectionView& view) = 0;
    // Usually `view.dequeueReusableCell(identifier, index)` configured for the item.
    virtual CollectionViewCell* cellForItem(CollectionView& view, int index) = 0;
    // The footer after the last item, when the layout has room for one; the source owns it.
    virtual QWidget* footerView(CollectionView& view) {
        (void)view;
        return nullptr;
    }
};

}  // namespace vireloom
