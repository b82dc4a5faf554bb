#pragma once
#include "AlignLeftFlowLayout.h"
#include "Framework/FlowLayout.h"

namespace vireloom {

// A vertical collection-view layout whose rows are packed to the left (tag clouds such as the
// search categories). Line breaks and row heights follow the plain flow; only x positions move.
class AlignLeftCollectionLayout : public FlowLayout {
public:
    AlignLeftCollectionLayout();
    // Horizontal gap between the cells of one row.
    double maximumCellSpacing = 10;

    void prepare(const Context& context) override;
};

}  // namespace vireloom
