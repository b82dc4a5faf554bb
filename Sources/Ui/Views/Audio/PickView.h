#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;

namespace vireloom {

// One labelled column of the time popup: the values as "%02d" rows with the unit beside them, the
// selected one in the middle band (empty rows at each end let the first and last values get there).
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

private:
    void fillRows(std::optional<int> selected);
    void selectValue(int value);

    QWidget* view_;
    QListWidget* pickerView_;
    QLabel* timeLabel_;
    std::vector<int> arrTime_;
    int padRows_ = 0;  // empty rows at each end
};

}  // namespace vireloom
