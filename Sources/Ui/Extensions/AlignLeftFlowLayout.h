#pragma once
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace vireloom {

// A flow of cells in one section, packed to the left: each row starts at the left inset and its
// cells follow one another `maximumCellSpacing` apart, so a row's slack gathers at its right end.
// Line breaks and vertical positions are those of a plain flow layout: a cell goes to a new row
// when it would pass the width less the right inset; rows are `minimumLineSpacing` apart and each
// cell is centred vertically in its row. Pure geometry: a grid of cells asks it for frames.
class AlignLeftFlowLayout {
public:
    double maximumCellSpacing = 10;
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
    QMarginsF sectionInset;

    // The frame of each cell, in order, for a section `width` wide.
    std::vector<QRectF> frames(const std::vector<QSizeF>& itemSizes, double width) const;
    // The height the section takes, insets included.
    double contentHeight(const std::vector<QSizeF>& itemSizes, double width) const;
};

}  // namespace vireloom
