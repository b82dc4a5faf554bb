#pragma once
#include <QColor>
#include <QWidget>

namespace vireloom {

// A plain view that fills itself with a background colour, its corners rounded by the view's
// `cornerRadius`, with an optional border.
class RoundedView : public QWidget {
    Q_OBJECT
public:
    explicit RoundedView(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }
    void setBorder(double width, const QColor& color);

    // Fills `rect` of `widget` as a RoundedView would (for controls that draw their own).
    static void paintBackground(QWidget* widget, const QColor& fill, double borderWidth, const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_ = Qt::transparent;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace vireloom
