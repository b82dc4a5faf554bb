#pragma once
#include <QAbstractButton>
#include <QColor>

class QLabel;

namespace vireloom {

// One font style choice: a sample "Aa" over the style's name, in a rounded outlined card.
class FontTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FontTextButton(QWidget* parent = nullptr);

    QWidget* frameView() const { return frameView_; }
    QWidget* frameTextLabel() const { return frameTextLabel_; }
    QLabel* textLabel() const { return textLabel_; }
    QLabel* typeLabel() const { return typeLabel_; }
    QColor backgroundColor() const { return background_; }
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }

    // The look of style `index` (0 system, 1 Bookerly, 2 Times New Roman) in the dark or light set.
    void configure(int index, const QString& label, bool selected, bool dark);
    // After a tap in the row: the tapped button and the others (border colours stay as configured).
    void applyTapped(bool tapped, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLook(const QColor& background, double borderWidth, const QColor& texts);

    QWidget* frameView_;
    QWidget* frameTextLabel_;
    QLabel* textLabel_;
    QLabel* typeLabel_;
    QColor background_ = Qt::transparent;
    double borderWidth_ = 1;
    QColor borderColor_;
};

}  // namespace vireloom
