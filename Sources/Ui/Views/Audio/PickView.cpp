/*
 * Turns a QListWidget into a picker wheel. The values are rows padded at both ends with empty,
 * unselectable rows, and the current row is kept centred in a 40-pixel middle band. eventFilter
 * intercepts wheel, mouse and key input and turns it into calls to choose, which sets the current
 * row. The currentRowChanged handler then centres that row and reports its value through
 * onChangePick. Selection made in code (configurePicker, fillRows, resize) blocks signals, so it
 * never reports. Because padRows_ depends on the height, resizeEvent rebuilds the rows when it
 * changes, keeping the selected value.
 */
#include "PickView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/DesktopScrollInput.h"

namespace vireloom {

namespace {
// This matches the stylesheet's 40px item height; resizeEvent uses it to count pad rows.
constexpr int kRowHeight = 40;
// Qt reports a standard wheel notch as an angle delta of 120.
constexpr int kWheelStep = 120;  // one notch
}  // namespace

PickView::PickView(QWidget* parent)
    : QWidget(parent), view_(new QWidget(this)), pickerView_(new QListWidget(this)), timeLabel_(new QLabel(this)) {
    pickerView_->setFrameShape(QFrame::NoFrame);
    pickerView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickerView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // By pixel, so a row can sit exactly in the middle band and a drag carries the rows smoothly.
    pickerView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pickerView_->setSelectionMode(QAbstractItemView::SingleSelection);
    pickerView_->setMouseTracking(false);
    // With hover and mouse tracking off, rows never react to a pointer that is merely passing over
    // them.
    pickerView_->viewport()->setAttribute(Qt::WA_Hover, false);
    pickerView_->setFont(appFont(20, FontStyle::Regular));
    // Only the chosen row is marked: no hover or focus look of its own.
    pickerView_->setStyleSheet(
        "QListWidget { background: transparent; color: #212122; outline: none; }"
        "QListWidget::item { height: 40px; border: none; }"
        "QListWidget::item:hover { background: transparent; }"
        "QListWidget::item:selected { background: rgba(33, 33, 34, 0.08); color: #212122; border-radius: 8px; }");
    timeLabel_->setText("Hours");
    timeLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(timeLabel_, colorNearBlack());
    // Every way of choosing goes through the filters below; nothing else moves the rows.
    DesktopScrollInput::keepPointer(pickerView_);
    // Mouse and wheel events arrive at the viewport, keys at the list itself.
    pickerView_->viewport()->installEventFilter(this);
    pickerView_->installEventFilter(this);
    connect(pickerView_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A drag keeps the rows where the pointer holds them; the release centres the choice.
        if (!dragging_) centreCurrent();
        // Pad rows give indices outside the values and are never reported.
        const int index = row - padRows_;
        if (index >= 0 && index < static_cast<int>(arrTime_.size()) && onChangePick) onChangePick(arrTime_[index]);
    });
}

void PickView::fillRows(std::optional<int> selected) {
    // The blocker stops clearing and rebuilding from emitting currentRowChanged.
    const QSignalBlocker quiet(pickerView_);
    pickerView_->clear();
    // Empty rows before the first value and after the last let either end reach the middle band.
    auto addPad = [this] {
        auto* pad = new QListWidgetItem(pickerView_);
        // Without flags a pad row cannot be selected or clicked.
        pad->setFlags(Qt::NoItemFlags);
    };
    for (int i = 0; i < padRows_; ++i) addPad();
    for (int v : arrTime_) {
        // For example, the value 5 shows as "05".
        auto* item = new QListWidgetItem(QString::asprintf("%02d", v), pickerView_);
        item->setTextAlignment(Qt::AlignCenter);
    }
    for (int i = 0; i < padRows_; ++i) addPad();
    // clear() dropped the current row, so the selection is reapplied quietly after the rebuild.
    if (selected) selectValue(*selected);
}

void PickView::selectValue(int value) {
    auto it = std::find(arrTime_.begin(), arrTime_.end(), value);
    if (it == arrTime_.end()) return;
    // Only the first matching value counts. For example, values {0, 1, 2} with 3 pads put the
    // value 2 at row 5.
    const int row = static_cast<int>(it - arrTime_.begin()) + padRows_;
    const QSignalBlocker quiet(pickerView_);
    pickerView_->setCurrentRow(row);
    centreCurrent();
}

void PickView::configurePicker(const std::vector<int>& values, const QString& unit, int selected) {
    arrTime_ = values;
    // The rows are filled with no selection first; selectValue then selects quietly, so
    // configuring never calls onChangePick.
    fillRows(std::nullopt);
    timeLabel_->setText(unit);
    selectValue(selected);
}

void PickView::centreCurrent() {
    if (auto* item = pickerView_->currentItem()) pickerView_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void PickView::choose(int index) {
    if (arrTime_.empty()) return;
    // Clamping keeps a wheel, key or page step at either end on the first or last value; for
    // example, -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(arrTime_.size()) - 1);
    const int row = index + padRows_;
    if (pickerView_->currentRow() == row) {
        // The same value again: it only moves back into the band.
        centreCurrent();
        return;
    }
    // setCurrentRow emits currentRowChanged, whose handler centres the row (unless dragging) and
    // calls onChangePick.
    pickerView_->setCurrentRow(row);  // centres and tells
}

int PickView::currentIndex() const {
    const int index = pickerView_->currentRow() - padRows_;
    // No current row, or a pad row, maps to 0 or the last index. For example, currentRow -1 with 3
    // pads gives -4, which clamps to 0.
    return std::clamp(index, 0, std::max(0, static_cast<int>(arrTime_.size()) - 1));
}

int PickView::indexAtBand() const {
    const QWidget* port = pickerView_->viewport();
    // The band's middle is taken in this view's coordinates, at the centre of the list's column,
    // then mapped into the viewport.
    const QPoint middle = port->mapFrom(this, QPoint(pickerView_->x() + pickerView_->width() / 2, height() / 2));
    const QModelIndex at = pickerView_->indexAt(middle);
    const int count = static_cast<int>(arrTime_.size());
    // With no row under the middle, the rows are scrolled past an end: the top counts as the first
    // value, anywhere else as the last.
    if (!at.isValid()) return pickerView_->verticalScrollBar()->value() <= 0 ? 0 : count - 1;
    return std::clamp(at.row() - padRows_, 0, std::max(0, count - 1));
}

std::optional<int> PickView::selectedValue() const {
    const int index = pickerView_->currentRow() - padRows_;
    // Returns nothing when no row is current or a pad row is.
    if (pickerView_->currentRow() < 0 || index < 0 || index >= static_cast<int>(arrTime_.size())) return std::nullopt;
    return arrTime_[index];
}

bool PickView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pickerView_->viewport()) {
        switch (event->type()) {
            // Returning true swallows the event, so the list's own scrolling never runs.
            case QEvent::Wheel: return wheel(event);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: return mouse(event);
            default: break;
        }
    } else if (watched == pickerView_ && event->type() == QEvent::KeyPress) {
        return key(event);
    }
    return QWidget::eventFilter(watched, event);
}

bool PickView::wheel(QEvent* event) {
    auto* we = static_cast<QWheelEvent*>(event);
    // Downwards (a negative angle) brings the later values up into the band, one value a notch.
    wheelRest_ += we->angleDelta().y();
    const int steps = wheelRest_ / kWheelStep;
    wheelRest_ -= steps * kWheelStep;
    if (steps != 0) choose(currentIndex() - steps);
    event->accept();
    return true;
}

bool PickView::mouse(QEvent* event) {
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    QScrollBar* bar = pickerView_->verticalScrollBar();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only the left button starts a press. The scroll value at the press is the base the
            // drag offsets from.
            if (me->button() != Qt::LeftButton) break;
            pressed_ = true;
            dragging_ = false;
            pressPos_ = pos;
            pressScroll_ = bar->value();
            break;
        case QEvent::MouseMove: {
            if (!pressed_ || !(me->buttons() & Qt::LeftButton) || arrTime_.empty()) break;
            const int dy = pos.y() - pressPos_.y();
            // Movement smaller than the platform's drag distance still counts as a click.
            if (!dragging_ && std::abs(dy) < QApplication::startDragDistance()) break;
            dragging_ = true;
            // The rows follow the pointer, no farther than the first and last values can reach the band.
            const int step = pickerView_->visualItemRect(pickerView_->item(padRows_)).height();
            const int count = static_cast<int>(arrTime_.size());
            // Dragging down (dy > 0) lowers the scroll value, so the rows follow the pointer down.
            const int offset = pressScroll_ - dy;
            // top is the scroll value at which the first value's centre sits at the viewport's
            // middle. The last value is centred count - 1 steps later.
            const int top = bar->value() + (pickerView_->visualItemRect(pickerView_->item(padRows_)).center().y() -
                                            pickerView_->viewport()->height() / 2);
            bar->setValue(std::clamp(offset, top, top + std::max(0, count - 1) * step));
            // While dragging_ is set, the handler skips centring, so the rows stay under the
            // pointer while the choice follows the band.
            choose(indexAtBand());
            break;
        }
        case QEvent::MouseButtonRelease:
            if (me->button() != Qt::LeftButton || !pressed_) break;
            pressed_ = false;
            if (dragging_) {
                // dragging_ is cleared before choose, so the handler now centres the chosen row.
                dragging_ = false;
                choose(indexAtBand());
            } else if (const QModelIndex at = pickerView_->indexAt(pos); at.isValid()) {
                // A click on a pad row is ignored.
                const int index = at.row() - padRows_;
                if (index >= 0 && index < static_cast<int>(arrTime_.size())) choose(index);
            }
            break;
        default: break;
    }
    // Every mouse event is consumed, including presses of other buttons.
    event->accept();
    return true;
}

bool PickView::key(QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // last is -1 when there are no values, but choose returns early then.
    const int last = static_cast<int>(arrTime_.size()) - 1;
    switch (ke->key()) {
        case Qt::Key_Up: choose(currentIndex() - 1); break;
        case Qt::Key_Down: choose(currentIndex() + 1); break;
        // Page keys move three values at a time.
        case Qt::Key_PageUp: choose(currentIndex() - 3); break;
        case Qt::Key_PageDown: choose(currentIndex() + 3); break;
        case Qt::Key_Home: choose(0); break;
        case Qt::Key_End: choose(last); break;
        // Any other key goes on to the list unchanged.
        default: return false;
    }
    return true;
}

void PickView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The numbers sit in a 200-wide column that starts 60 left of the view, so they centre at 40.
    pickerView_->setGeometry(-60, 0, 200, height());
    const int labelH = timeLabel_->sizeHint().height();
    timeLabel_->setGeometry(60, (height() - labelH) / 2, std::max(0, width() - 60), labelH);
    // view_ is the 40-high band across the vertical middle.
    view_->setGeometry(0, (height() - 40) / 2, width(), 40);
    // As many empty rows as fit between the band and the top edge.
    const int pad = std::max(0, (height() - 40) / 2 / kRowHeight + 1);
    if (pad != padRows_) {
        // The selection is read before padRows_ changes, because selectedValue subtracts padRows_.
        const std::optional<int> selected = selectedValue();
        padRows_ = pad;
        fillRows(selected);
    }
    // Every resize moves the band, so the current row is centred again.
    centreCurrent();
}

}  // namespace vireloom
