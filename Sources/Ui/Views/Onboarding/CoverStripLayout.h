#pragma once
#include "Framework/CollectionViewLayout.h"

namespace vireloom {

// One centred column of equal items, `spacing` apart, computed per item so that an endless
// item count costs nothing.
class CoverStripLayout : public CollectionViewLayout {
public:
    CoverStripLayout(QSizeF itemSize, double spacing) : itemSize_(itemSize), spacing_(spacing) {}
    QSizeF itemSize() const { return itemSize_; }

    void prepare(const Context& context) override { context_ = context; }
    QRectF frameForItem(int index) const override;
    QSizeF contentSize() const override;
    std::vector<int> itemsInRect(const QRectF& rect) const override;

private:
    QSizeF itemSize_;
    double spacing_;
    Context context_;
};

}  // namespace vireloom
