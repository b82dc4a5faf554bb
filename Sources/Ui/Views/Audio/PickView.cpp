#include "PickView.h"

#include <QLabel>
#include <algorithm>
#include <QListWidget>
#include <QSignalBlocker>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

namespace {
constexpr int kRowHeight = 40;
}

PickView::PickView(QWidget* parent)
    : QWidget(parent), view_(new QWidget(this)), pickerView_(new QListWidget(this)), timeLabel_(new QLabel(this)) {
    pickerView_->setFrameShape(QFrame::NoFrame);
    pickerView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickerView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // By pixel, so a row can sit exactly in the middle band.
    pickerView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pickerView_->setFont(appFont(20, FontStyle::Regular));
    pickerView_->setStyleSheet(
        "QListWidget { background: transparent; color: #212122; }"
        "QListWidget::item { height: 40px; }"
        "QListWidget::item:selected { background: rgba(33, 33, 34, 0.08); color: #212122; border-radius: 8px; }");
    timeLabel_->setText("Hours");
    timeLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(timeLabel_, colorNearBlack());
    connect(pickerView_, &QListWidget::currentRowChanged, this, [this](int row) {
        // A wheel keeps its choice in the middle band.
        if (auto* item = pickerView_->item(row)) pickerView_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        const int index = row - padRows_;
        if (index >= 0 && index < static_cast<int>(arrTime_.size()) && onChangePick) onChangePick(arrTime_[index]);
    });
}

void PickView::fillRows(std::optional<int> selected) {
    const QSignalBlocker quiet(pickerView_);
    pickerView_->clear();
    // Empty rows before the first value and after the last let either end reach the middle band.
    auto addPad = [this] {
        auto* pad = new QListWidgetItem(pickerView_);
        pad->setFlags(Qt::NoItemFlags);
    };
    for (int i = 0; i < padRows_; ++i) addPad();
    for (int v : arrTime_) {
        auto* item = new QListWidgetItem(QString::asprintf("%02d", v), pickerView_);
        item->setTextAlignment(Qt::AlignCenter);
    }
    for (int i = 0; i < padRows_; ++i) addPad();
    if (selected) selectValue(*selected);
}

void PickView::selectValue(int value) {
    auto it = std::find(arrTime_.begin(), arrTime_.end(), value);
    if (it == arrTime_.end()) return;
    const int row = static_cast<int>(it - arrTime_.begin()) + padRows_;
    const QSignalBlocker quiet(pickerView_);
    pickerView_->setCurrentRow(row);
    pickerView_->scrollToItem(pickerView_->item(row), QAbstractItemView::PositionAtCenter);
}

void PickView::configurePicker(const std::vector<int>& values, const QString& unit, int selected) {
    arrTime_ = values;
    fillRows(std::nullopt);
    timeLabel_->setText(unit);
    selectValue(selected);
}

std::optional<int> PickView::selectedValue() const {
    const int index = pickerView_->currentRow() - padRows_;
    if (pickerView_->currentRow() < 0 || index < 0 || index >= static_cast<int>(arrTime_.size())) return std::nullopt;
    return arrTime_[index];
}

void PickView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The numbers sit in a 200-wide column that starts 60 left of the view, so they centre at 40.
    pickerView_->setGeometry(-60, 0, 200, height());
    const int labelH = timeLabel_->sizeHint().height();
    timeLabel_->setGeometry(60, (height() - labelH) / 2, std::max(0, width() - 60), labelH);
    view_->setGeometry(0, (height() - 40) / 2, width(), 40);
    // As many empty rows as fit between the band and the top edge.
    const int pad = std::max(0, (height() - 40) / 2 / kRowHeight + 1);
    if (pad != padRows_) {
        const std::optional<int> selected = selectedValue();
        padRows_ = pad;
        fillRows(selected);
    }
    if (auto* item = pickerView_->currentItem()) pickerView_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

}  // namespace vireloom
