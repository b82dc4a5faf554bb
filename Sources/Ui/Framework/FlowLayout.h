#pragma once
#include <functional>
#include <QRectF>
#include <vector>

#include "Framework/CollectionViewLayout.h"

namespace vireloom {

enum class ScrollDirection { vertical, horizontal };

// Items in lines: across the scroll direction an item joins the line while it fits (with at least
// the inter-item spacing), lines follow each other with the line spacing. A line of several items
// is spread to both ends; a lone item is centred across. Items are centred within their line.
// Subclasses may move frames after prepare (a left-packing layout does).
class FlowLayout : public CollectionViewLayout {
public:
    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection d) { direction_ = d; invalidate(); }
    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(QSizeF s) { itemSize_ = s; invalidate(); }
    // Per-item sizes (index, room across the scroll direction); overrides itemSize when set.
    void setItemSizeProvider(std::function<QSizeF(int index, QSizeF available)> provider) {
        sizeProvider_ = std::move(provider);
        invalidate();
    }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double v) { lineSpacing_ = v; invalidate(); }
    double minimumInteritemSpacing() const { return itemSpacing_; }
    void setMinimumInteritemSpacing(double v) { itemSpacing_ = v; invalidate(); }
    QMarginsF sectionInset() const { return sectionInset_; }
    void setSectionInset(QMarginsF m) { sectionInset_ = m; invalidate(); }
    // The footer after the last line (its height for vertical, its width for horizontal flow).
    QSizeF footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(QSizeF s) { footerSize_ = s; invalidate(); }

    void prepare(const Context& context) override;
    QRectF frameForItem(int index) const override;
    QSizeF contentSize() const override { return contentSize_; }
    QRectF footerFrame() const override { return footerFrame_; }
    bool scrollsHorizontally() const override { return direction_ == ScrollDirection::horizontal; }
    std::vector<int> itemsInRect(const QRectF& rect) const override;

protected:
    std::vector<QRectF>& frames() {
        reach_.clear();
        return frames_;
    }
    const Context& context() const { return context_; }

private:
    ScrollDirection direction_ = ScrollDirection::vertical;
    QSizeF itemSize_{50, 50};
    std::function<QSizeF(int, QSizeF)> sizeProvider_;
    double lineSpacing_ = 10;
    double itemSpacing_ = 10;
    QMarginsF sectionInset_;
    QSizeF footerSize_;
    Context context_;
    std::vector<QRectF> frames_;
    // Built on the first search after a change: for each item, the farthest any item up to it reaches
    // along the scroll direction, and the nearest any item from it on starts. Both only grow, so the
    // items meeting a rect are found by two binary searches whatever moved the frames.
    struct Reach {
        double end;
        double start;
    };
    mutable std::vector<Reach> reach_;
    QSizeF contentSize_;
    QRectF footerFrame_;
};

}  // namespace vireloom
