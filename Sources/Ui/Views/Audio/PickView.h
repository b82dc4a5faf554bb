#pragma once
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;

namespace vireloom {

// One labelled column of the time popup: the values as "%02d" rows with the unit beside them, the
// selected one in the middle band (empty rows at each end let the first and last values get there).
// The row in the band is always the choice and the only one marked, however it got there: a wheel
// notch or an arrow key moves it by one value, a drag carries the rows and the one left in the band
// is chosen on release, a click chooses the row clicked. The band never shows an empty end row.
class PickView : public QWidget {
    Q_OBJECT
public:
    explicit PickView(QWidget* parent = nullptr);

    QListWidget* pickerView() const { return pickerView_; }
    QLabel* timeLabel() const { return timeLabel_; }
    const std::vector<int>& arrTime() const { return arrTime_; }
    // Called with the value of a row the user picks.
    std::function<void(int)> onChangePick;

    // Shows the values and the unit and selects, without telling anyone, the first row equal to
    // `selected` (none when no row matches).
    void configurePicker(const std::vector<int>& values, const QString& unit, int selected);
    // The value of the selected row, or nothing.
    std::optional<int> selectedValue() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRows(std::optional<int> selected);
    void selectValue(int value);
    // Makes value `index` (clamped to the values) the choice, centred in the band, and tells.
    void choose(int index);
    void centreCurrent();
    // The index of the value whose row lies under the band's middle, clamped to the values.
    int indexAtBand() const;
    int currentIndex() const;
    bool wheel(QEvent* event);
    bool mouse(QEvent* event);
    bool key(QEvent* event);

    QWidget* view_;
    QListWidget* pickerView_;
    QLabel* timeLabel_;
    std::vector<int> arrTime_;
    int padRows_ = 0;  // empty rows at each end
    int wheelRest_ = 0;  // angle delta not yet turned into a step
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
    int pressScroll_ = 0;
};

}  // namespace vireloom
