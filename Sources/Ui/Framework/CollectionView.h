#pragma once
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Framework/AnimatedValue.h"
#include "Framework/CollectionViewCell.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Framework/CollectionViewLayout.h"
#include "Rx/Disposable.h"

namespace vireloom {

class DesktopScrollInput;
class ScrollIndicator;
class TapGesture;

enum class ScrollPosition { none, centeredHorizontally, centeredVertically };

// A scrolling set of cells placed by a pluggable layout. Only the items in view have cells; cells
// leaving the view are kept per reuse identifier and handed out again. Single selection.
// "In view" is what the window shows of the view: a view inside a page that scrolls (a grid as tall
// as its content) has cells only for the part of it on screen, plus half a screen on each side, and
// follows the page as it moves. Showing many items costs as much as showing a screenful.
class CollectionView : public QWidget {
    Q_OBJECT
public:
    explicit CollectionView(std::shared_ptr<CollectionViewLayout> layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    CollectionViewLayout* collectionLayout() const { return layout_.get(); }
    void setCollectionLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Neither is owned.
    void setDataSource(CollectionViewDataSource* source);
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }

    void registerCell(const QString& identifier, std::function<CollectionViewCell*()> factory);
    template <class Cell>
    void registerCell(const QString& identifier) {
        registerCell(identifier, [] { return new Cell; });
    }
    // A cell for `index`: a reused one of that identifier, else a new one from its factory.
    CollectionViewCell* dequeueReusableCell(const QString& identifier, int index);
    template <class Cell>
    Cell* dequeueReusableCell(const QString& identifier, int index) {
        return static_cast<Cell*>(dequeueReusableCell(identifier, index));
    }

    // Asks the data source again for the count and the visible cells.
    void reloadData();
    int numberOfItems() const { return count_; }
    std::vector<CollectionViewCell*> visibleCells() const;
    std::vector<int> indexesForVisibleItems() const;
    CollectionViewCell* cellForItem(int index) const;
    std::optional<int> indexAt(QPoint point) const;
    QRectF frameForItem(int index) const;
    QWidget* footerView() const { return footer_; }

    std::optional<int> selectedIndex() const { return selected_; }
    // Selects without reporting; scrolls the item to the given position.
    void selectItem(int index, bool animated, ScrollPosition position);
    void deselectItem(int index);
    // What a tap on an item does: select it and report it.
    void tapItem(int index);

    QPointF contentOffset() const { return offset_; }
    void setContentOffset(QPointF offset, bool animated);
    QMarginsF contentInset() const { return contentInset_; }
    void setContentInset(QMarginsF inset);
    QSizeF contentSize() const;
    void scrollToItem(int index, ScrollPosition position, bool animated);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // The thin bar on the view's right edge while its items run past its top or bottom and a person
    // may scroll it (see ScrollIndicator).
    ScrollIndicator* scrollIndicator() const { return indicator_; }
    // Drags and wheel steps come to rest on whole pages (the view's width or height).
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }

    static constexpr double scrollAnimationSeconds = 0.3;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void prepareLayout() const;
    // A hidden view is resized without a resize event: the layout is brought up to its size when asked.
    void prepareIfResized() const;
    // Places the cells of the items in view. Cells new to the view wait for a later turn of the main loop
    // while its updates are off, unless `adoptWhileUpdatesOff`.
    void layoutCells(bool adoptWhileUpdatesOff = false);
    void layoutCellsLater();
    void placeIndicator(bool cellsAdded);
    // The part of the view's bounds that has cells: what the widgets around it let the window show,
    // widened by half of that on each side.
    QRectF cellArea() const;
    // Follows moves and resizes of the widgets the view sits in.
    void watchAncestors();
    void releaseCell(CollectionViewCell* cell);
    QPointF clamped(QPointF offset) const;
    QPointF minOffset() const;
    QPointF maxOffset() const;
    void applyOffset(QPointF offset);
    bool scrollsHorizontally() const;
    double pageLength() const;
    void setupScrollInput();
    void setupTaps();
    void scrollByPage(int direction);
    void endDrag(QPointF start, QPointF velocity);
    // Moves there over `seconds`, then reports the end of the scroll.
    void animateOffset(QPointF to, double seconds, AnimationCurve curve);

    std::shared_ptr<CollectionViewLayout> layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    std::map<QString, std::function<CollectionViewCell*()>> factories_;
    std::map<QString, std::vector<CollectionViewCell*>> pool_;
    std::map<int, CollectionViewCell*> visible_;
    QPointer<QWidget> footer_;
    int count_ = 0;
    std::optional<int> selected_;
    QMarginsF contentInset_;
    QPointF offset_;
    AnimatedValue scroll_{0};  // 0..1 from scrollFrom_ to scrollTo_
    QPointF scrollFrom_, scrollTo_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool endReported_ = false;
    bool layingOut_ = false;
    mutable QSize preparedFor_;
    TapGesture* tap_ = nullptr;  // taps on items; a child QObject
    DesktopScrollInput* scrollInput_ = nullptr;  // mouse drags and the wheel; a child QObject
    ScrollIndicator* indicator_ = nullptr;        // a child widget
    std::vector<QPointer<QWidget>> ancestors_;
    Disposable laterLayout_;  // the layout waiting for a later turn of the main loop, if any
    bool laterLayoutWaiting_ = false;
};

}  // namespace vireloom
