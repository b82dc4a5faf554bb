#pragma once
#include <QStringList>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace vireloom {

class MeasuringScaleView;
class ReaderSlider;
class RoundedView;

// The display settings' size block: a slider from 14 to 20 between a small and a big "A", with
// the marks "Small", "Medium", "Large" and "Extra" under it.
class FontSizeView : public QWidget {
    Q_OBJECT
public:
    explicit FontSizeView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* smallSizeLabel() const { return smallSizeLabel_; }
    QLabel* bigSizeLabel() const { return bigSizeLabel_; }
    ReaderSlider* sizeSlider() const { return sizeSlider_; }
    QWidget* stackView() const { return stackView_; }
    std::vector<MeasuringScaleView*> scaleMarks() const { return marks_; }

    void applyReadingMode(const QString& mode);

    const QStringList sizesArr{"Small", "Medium", "Large", "Extra"};

private:
    void addScaleMarks();

    QLabel* titleLabel_;
    QLabel* smallSizeLabel_;
    QLabel* bigSizeLabel_;
    ReaderSlider* sizeSlider_;
    QWidget* stackView_;
    QHBoxLayout* stackLayout_;
    RoundedView* lineView_;
    std::vector<MeasuringScaleView*> marks_;
};

}  // namespace vireloom
