/*
 * Lets the base flow layout compute its frames, then replaces each with the left-packed frame
 * AlignLeftFlowLayout gives for the same cell sizes, spacings and section inset.
 */
#include "AlignLeftCollectionLayout.h"

namespace vireloom {

AlignLeftCollectionLayout::AlignLeftCollectionLayout() { setScrollDirection(ScrollDirection::vertical); }

void AlignLeftCollectionLayout::prepare(const Context& context) {
    FlowLayout::prepare(context);
    auto& cellFrames = frames();
    std::vector<QSizeF> sizes;
    sizes.reserve(cellFrames.size());
    for (const auto& f : cellFrames) sizes.push_back(f.size());
    AlignLeftFlowLayout packing;
    packing.maximumCellSpacing = maximumCellSpacing;
    packing.minimumInteritemSpacing = minimumInteritemSpacing();
    packing.minimumLineSpacing = minimumLineSpacing();
    packing.sectionInset = sectionInset();
    // The packing width is the bounds less the content insets, e.g. 375 wide with 16 on each side
    // gives 343.
    const double width = context.boundsSize.width() - context.contentInset.left() - context.contentInset.right();
    auto packed = packing.frames(sizes, width);
    // The sizes came from the base frames, so packed has one frame per cell and each is replaced
    // in order.
    for (size_t i = 0; i < cellFrames.size() && i < packed.size(); ++i) cellFrames[i] = packed[i];
}

}  // namespace vireloom
