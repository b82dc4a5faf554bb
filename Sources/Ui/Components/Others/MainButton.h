#pragma once
#include <QAbstractButton>
#include <QColor>
#include <optional>

#include "Extensions/AppImage.h"

class QLabel;

namespace vireloom {

class ImageView;

// The large rounded action button: a centred title, or a title beside a 35 × 35 icon.
// Starts with the centred title "Select" in cream, 18 Bold, on no background.
class MainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MainButton(QWidget* parent = nullptr);

    QLabel* textCenterLabel() const { return textCenterLabel_; }
    QWidget* frameCenterView() const { return frameCenterView_; }
    QLabel* textLeftLabel() const { return textLeftLabel_; }
    ImageView* iconImageView() const { return iconImageView_; }

    // The centred title; corner radius 30.
    void setCenterText(const QString& text, const QColor& textColor, const QColor& background, int fontSize = 18);
    // Title first, icon after it; the title's trailing edge lies `overlap` past the icon's leading edge.
    void setTextWithIcon(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                         const QColor& background, int overlap = 8);
    // Icon first, title after it; the title starts 8 after the icon's trailing edge.
    void setIconWithText(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                         const QColor& background);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    // An outline, for the screens that want one.
    void setBorder(double width, const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Arrangement { centerText, textThenIcon, iconThenText };
    void applyIconText(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                       const QColor& background);
    void layoutContent();

    QLabel* textCenterLabel_;
    QWidget* frameCenterView_;
    QLabel* textLeftLabel_;
    ImageView* iconImageView_;
    Arrangement arrangement_ = Arrangement::centerText;
    int overlap_ = 8;
    QColor background_ = Qt::transparent;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace vireloom
