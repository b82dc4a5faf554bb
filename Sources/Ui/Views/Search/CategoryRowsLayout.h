#pragma once
#include <vector>

#include "Framework/CollectionViewLayout.h"

namespace vireloom {

// Rows of tags as sections: each row starts at the left edge and packs its tags `cellSpacing`
// apart; a row is `rowHeight` tall and the rows after the first lie `rowGap` below the one before
// (a row never takes tags of the next, whatever room is left). Items are numbered row by row.
class CategoryRowsLayout : public CollectionViewLayout {
public:
    double cellSpacing = 10;
    double rowHeight = 50;
    double rowGap = 10;

    // The tag widths of each row.
    void setRows(std::vector<std::vector<double>> widths);

    void prepare(const Context& context) override;
    QRectF frameForItem(int index) const override;
    QSizeF contentSize() const override { return contentSize_; }
    std::vector<int> itemsInRect(const QRectF& rect) const override;

private:
    std::vector<std::vector<double>> rows_;
    std::vector<QRectF> frames_;
    QSizeF contentSize_;
};

}  // namespace vireloom
