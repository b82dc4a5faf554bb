#pragma once

namespace vireloom {

class CollectionView;
class CollectionViewCell;

// What a collection view reports. Every method is optional.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    // A tap selected the item (programmatic selection does not report).
    virtual void didSelectItem(CollectionView& view, int index) { (void)view, (void)index; }
    virtual void willDisplayCell(CollectionView& view, CollectionViewCell* cell, int index) {
        (void)view, (void)cell, (void)index;
    }
    virtual void didScroll(CollectionView& view) { (void)view; }
    // A drag or an animated scroll came to rest.
    virtual void didEndScrolling(CollectionView& view) { (void)view; }
    // The last item came into view: once each time it does (load more).
    virtual void didReachEnd(CollectionView& view) { (void)view; }
};

}  // namespace vireloom
