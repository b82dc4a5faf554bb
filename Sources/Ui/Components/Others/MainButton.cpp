/*
 * Draws a rounded button whose content is either one centred label or a frame holding a label
 * beside an icon, with only one of the two shown at a time. Each of the three setters records the
 * arrangement and calls layoutContent. layoutContent places the centred label at its size hint in
 * the middle, lays out the frame's icon and label by arrangement, then centres the frame; each
 * resize runs it again. The fill, darkened while pressed, and an optional border are painted by
 * RoundedView's helper rather than by child widgets.
 */
#include "MainButton.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

namespace {
// The icon's side, which is also the height the title is centred against inside the frame.
constexpr int kIconSize = 35;
constexpr int kIconTextGap = 8;  // between the leading icon and its title
constexpr double kCornerRadius = 30;
}  // namespace

// The frame is created before the label and icon it parents, which holds only because the members
// are declared in that order and are initialised in declaration order.
MainButton::MainButton(QWidget* parent)
    : QAbstractButton(parent),
      textCenterLabel_(new QLabel(this)),
      frameCenterView_(new QWidget(this)),
      textLeftLabel_(new QLabel(frameCenterView_)),
      iconImageView_(new ImageView(frameCenterView_)) {
    setCursor(Qt::PointingHandCursor);
    textCenterLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(textCenterLabel_, "Select", colorCream());
    textCenterLabel_->setAlignment(Qt::AlignCenter);
    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    setTextColor(textLeftLabel_, Qt::white);
    // Touches go through the content to the button.
    for (QWidget* w : {static_cast<QWidget*>(textCenterLabel_), frameCenterView_, static_cast<QWidget*>(textLeftLabel_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame stays hidden until one of the icon setters shows it.
    frameCenterView_->hide();
    layoutContent();
}

void MainButton::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void MainButton::setBorder(double width, const QColor& color) {
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

void MainButton::setCenterText(const QString& text, const QColor& textColor, const QColor& background, int fontSize) {
    arrangement_ = Arrangement::centerText;
    setTextAndColor(textCenterLabel_, text, textColor);
    setAccessibleName(text);  // the title is drawn by a label, not as the button's text
    textCenterLabel_->setFont(appFont(fontSize, FontStyle::Bold));
    frameCenterView_->hide();
    textCenterLabel_->show();
    setBackgroundColor(background);
    setCornerRadius(this, kCornerRadius);
    layoutContent();
}

// Shared by both icon setters; it leaves the arrangement and the layout to its caller, which sets
// the arrangement after it so that layoutContent sees the new one.
void MainButton::applyIconText(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                               const QColor& background) {
    textCenterLabel_->hide();
    frameCenterView_->show();
    setTextAndColor(textLeftLabel_, text, textColor);
    setAccessibleName(text);
    textLeftLabel_->setFont(appFont(18, FontStyle::Bold));
    iconImageView_->setImage(std::move(icon));
    setBackgroundColor(background);
    setCornerRadius(this, kCornerRadius);
}

void MainButton::setTextWithIcon(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                                 const QColor& background, int overlap) {
    applyIconText(text, textColor, std::move(icon), background);
    arrangement_ = Arrangement::textThenIcon;
    // Stored only here; setIconWithText keeps whatever overlap is left over but does not use it.
    overlap_ = overlap;
    layoutContent();
}

void MainButton::setIconWithText(const QString& text, const QColor& textColor, std::optional<AppImage> icon,
                                 const QColor& background) {
    applyIconText(text, textColor, std::move(icon), background);
    arrangement_ = Arrangement::iconThenText;
    layoutContent();
}

void MainButton::layoutContent() {
    // The centred label is placed even while hidden, so it is already in position when
    // setCenterText shows it again.
    const QSize center = textCenterLabel_->sizeHint();
    textCenterLabel_->setGeometry((width() - center.width()) / 2, (height() - center.height()) / 2, center.width(),
                                  center.height());
    const QSize label = textLeftLabel_->sizeHint();
    // Worked: a label 21 high sits at y 7 beside the 35 high icon.
    const int labelY = (kIconSize - label.height()) / 2;
    int frameWidth = 0;
    if (arrangement_ == Arrangement::iconThenText) {
        // Icon at the leading edge, title 8 after the icon's trailing edge.
        iconImageView_->setGeometry(0, 0, kIconSize, kIconSize);
        textLeftLabel_->setGeometry(kIconSize + kIconTextGap, labelY, label.width(), label.height());
        // Worked: with a 100 wide title the frame is 35 + 8 + 100 = 143 wide.
        frameWidth = kIconSize + kIconTextGap + label.width();
    } else {
        // Title at the leading edge, its trailing edge `overlap` past the icon's leading edge.
        textLeftLabel_->setGeometry(0, labelY, label.width(), label.height());
        // Worked: a title 100 wide with overlap 8 puts the icon at x 92, and the frame is max(92 +
        // 35, 100) = 127 wide.
        const int iconX = label.width() - overlap_;
        iconImageView_->setGeometry(iconX, 0, kIconSize, kIconSize);
        frameWidth = std::max(iconX + kIconSize, label.width());
    }
    const int frameHeight = std::max(kIconSize, label.height());
    // Worked: on a 200 × 60 button a 143 × 35 frame lands at (28, 12), the halves rounded down.
    frameCenterView_->setGeometry((width() - frameWidth) / 2, (height() - frameHeight) / 2, frameWidth, frameHeight);
}

QSize MainButton::sizeHint() const { return {200, 60}; }

void MainButton::paintEvent(QPaintEvent*) {
    QColor fill = background_;
    // The pressed fill is the colour divided by 1.15 in value; a fully transparent fill is left
    // alone, so a button with no background shows no pressed shade.
    if (isDown() && fill.alpha() > 0) fill = fill.darker(115);
    RoundedView::paintBackground(this, fill, borderWidth_, borderColor_);
}

void MainButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // Laid out again after the base handler so the content stays centred at the new size.
    layoutContent();
}

}  // namespace vireloom
