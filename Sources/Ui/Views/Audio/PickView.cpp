#include "PickView.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

PickView::PickView(QWidget* parent)
    : QWidget(parent), view_(new QWidget(this)), pickerView_(new QListWidget(this)), timeLabel_(new QLabel(this)) {
    pickerView_->setFrameShape(QFrame::NoFrame);
    pickerView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickerView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
        if (row >= 0 && row < static_cast<int>(arrTime_.size()) && onChangePick) onChangePick(arrTime_[row]);
    });
}

void PickView::configurePicker(const std::vector<int>& values, const QString& unit, int selected) {
    arrTime_ = values;
    const QSignalBlocker quiet(pickerView_);
    pickerView_->clear();
    for (int v : values) {
        auto* item = new QListWidgetItem(QString::asprintf("%02d", v), pickerView_);
        item->setTextAlignment(Qt::AlignCenter);
    }
    timeLabel_->setText(unit);
    auto it = std::find(values.begin(), values.end(), selected);
    if (it != values.end()) {
        const int row = static_cast<int>(it - values.begin());
        pickerView_->setCurrentRow(row);
        pickerView_->scrollToItem(pickerView_->item(row), QAbstractItemView::PositionAtCenter);
    }
}

std::optional<int> PickView::selectedValue() const {
    const int row = pickerView_->currentRow();
    if (row < 0 || row >= static_cast<int>(arrTime_.size())) return std::nullopt;
    return arrTime_[row];
}

void PickView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The numbers sit in a 200-wide column that starts 60 left of the view, so they centre at 40.
    pickerView_->setGeometry(-60, 0, 200, height());
    const int labelH = timeLabel_->sizeHint().height();
    timeLabel_->setGeometry(60, (height() - labelH) / 2, std::max(0, width() - 60), labelH);
    view_->setGeometry(0, (height() - 40) / 2, width(), 40);
    if (auto* item = pickerView_->currentItem()) pickerView_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

}  // namespace vireloom
