#pragma once
#include <QAbstractButton>
#include <QColor>

#include "Extensions/ReaderTheme.h"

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

    // The look of style `index` (0 system, 1 Bookerly, 2 Times New Roman) in a reader theme.
    void configure(int index, const QString& label, bool selected, const ReaderTheme& theme);
    // The same in the dark or the light theme.
    void configure(int index, const QString& label, bool selected, bool dark) {
        configure(index, label, selected, readerTheme(dark ? ReadingMode::dark : ReadingMode::light));
    }
    // After a tap in the row: the tapped button and the others (border colours stay as configured).
    void applyTapped(bool tapped, const ReaderTheme& theme);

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
