#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Framework/LayoutConstraint.h"

class QWidget;

namespace vireloom {

// Lays out the constrained children of one parent view whenever the parent resizes, a child asks
// for a new layout, or a constant changes. Each axis of a child is set by what its constraints give
// (two edges, an edge and a size, a centre and a size); a missing size comes from the child's size hint.
class ScrollingRoot;

class ConstraintEngine : public QObject {
    Q_OBJECT
public:
    // The engine of `parent`, made on first use (a child object of the parent).
    static ConstraintEngine* of(QWidget* parent, bool create = true);

    void add(const ConstraintPtr& constraint);
    void remove(QWidget* child);
    std::vector<ConstraintPtr> constraintsOf(QWidget* child) const;
    // Whether `child`'s active constraints put its four edges on the parent's: it lies over the whole
    // parent, as an overlay does.
    bool coversParent(const QWidget* child) const;
    // Lays the children out now.
    void layout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ConstraintEngine(QWidget* parent);
    void solve(QWidget* child, std::set<QWidget*>& visiting, std::set<QWidget*>& done);
    QRectF anchorRect(QWidget* anchor, bool forPinned) const;

    QWidget* parent_;
    std::vector<QPointer<QWidget>> order_;
    std::map<QWidget*, std::vector<ConstraintPtr>, std::less<>> constraints_;
    bool solving_ = false;
    const ScrollingRoot* scrolling_ = nullptr;  // the parent's, looked up at each layout
};

}  // namespace vireloom
