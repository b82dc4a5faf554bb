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
// Items of one size (no size provider) form a grid whose frames are worked out when asked: preparing
// it and finding the items in a rect cost the same for ten items as for a hundred thousand.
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
    // Every frame, to be moved by a subclass after prepare.
    std::vector<QRectF>& frames();
    const Context& context() const { return context_; }

private:
    // (across, along) to a frame, for the scroll direction.
    QRectF place(double across, double along, QSizeF acrossAlong) const;
    // Where each item of a line of `count` equal items starts across.
    std::vector<double> gridColumns(int count) const;

    ScrollDirection direction_ = ScrollDirection::vertical;
    QSizeF itemSize_{50, 50};
    std::function<QSizeF(int, QSizeF)> sizeProvider_;
    double lineSpacing_ = 10;
    double itemSpacing_ = 10;
    QMarginsF sectionInset_;
    QSizeF footerSize_;
    Context context_;
    std::vector<QRectF> frames_;  // filled unless the items form a grid
    // The grid of equal items: `perLine` items a line, each line `pitch` after the one before.
    struct Grid {
        bool on = false;
        int perLine = 1;
        double room = 0;
        double insetStart = 0;
        double alongStart = 0;
        double pitch = 0;
        QSizeF size;                // (across, along)
        std::vector<double> full;   // the columns of a full line
        std::vector<double> last;   // the columns of the last line
    } grid_;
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
