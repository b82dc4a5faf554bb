#pragma once
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

namespace vireloom {

// Where a collection view's items go. A layout turns the item count and the visible size into one
// frame per item (content coordinates, origin at the content's top-left, inside the content inset),
// the content size and an optional footer frame. Any layout can be plugged into a collection view.
class CollectionViewLayout {
public:
    struct Context {
        int itemCount = 0;
        QSizeF boundsSize;       // the collection view's size
        QMarginsF contentInset;  // the collection view's content inset
    };

    virtual ~CollectionViewLayout() = default;

    // Computes every frame; called on reload, resize and whenever the layout is invalidated.
    virtual void prepare(const Context& context) = 0;
    virtual QRectF frameForItem(int index) const = 0;
    virtual QSizeF contentSize() const = 0;
    virtual QRectF footerFrame() const { return {}; }
    virtual bool scrollsHorizontally() const { return false; }
    // The items whose frames meet `rect`, in index order.
    virtual std::vector<int> itemsInRect(const QRectF& rect) const = 0;

    // The collection view listens here to lay out again after a setting changed.
    void setInvalidationHandler(std::function<void()> handler) { invalidated_ = std::move(handler); }
    void invalidate() {
        if (invalidated_) invalidated_();
    }

private:
    std::function<void()> invalidated_;
};

}  // namespace vireloom
