/*
 * A selectable card for one font style: a sample "Aa" above the style's name, painted as a rounded
 * rectangle. The button keeps its own fill, border width and border colour. configure sets the
 * fonts and the selected or unselected look from a reader theme, and applyTapped later switches
 * only the look. setLook stores the colours and schedules a repaint, and paintEvent draws from the
 * stored values.
 */
#include "FontTextButton.h"

#include <QLabel>
#include <QPainter>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Platform/Console.h"

namespace vireloom {

namespace {
QFont systemFont(int size) { return systemSansFont(size); }
}  // namespace

FontTextButton::FontTextButton(QWidget* parent)
    : QAbstractButton(parent),
      frameView_(new QWidget(this)),
      frameTextLabel_(new QWidget(frameView_)),
      textLabel_(new QLabel("Aa", frameTextLabel_)),
      typeLabel_(new QLabel(frameView_)),
      borderColor_(colorNearBlack()) {
    setCornerRadius(this, scaled(15));
    setTextColor(textLabel_, colorDimGray());
    textLabel_->setAlignment(Qt::AlignCenter);
    typeLabel_->setTextFormat(Qt::PlainText);
    typeLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    typeLabel_->setWordWrap(true);
    // Clicks pass through the frame and its labels to the button itself.
    frameView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(112, 140);
    Anchors(frameView_).edges(this);
    Anchors(frameTextLabel_).top(topOf(frameView_), 20);
    Anchors(frameTextLabel_).centerX(centerXOf(frameView_));
    Anchors(frameTextLabel_).size(92, 42);
    Anchors(textLabel_).edges(frameTextLabel_);
    Anchors(typeLabel_).top(bottomOf(textLabel_), 10);
    Anchors(typeLabel_).horizontalEdges(frameView_);
    Anchors(typeLabel_).bottom(bottomOf(frameView_));
}

void FontTextButton::configure(int index, const QString& label, bool selected, const ReaderTheme& theme) {
    // Selected means the theme fill with no border; otherwise it is the option colour with a
    // border 1 wide.
    if (selected)
        setLook(theme.fill, 0, theme.onFill);
    else
        setLook(theme.optionButton, 1, theme.text);
    borderColor_ = theme.text;
    // An index outside 0–2 is logged and leaves the fonts and the name untouched; the border width
    // is set back to 1 whether or not the button is selected.
    if (index < 0 || index > 2) {
        Console::log("out range font text");
        borderWidth_ = 1;
        return;
    }
    // Index 0 is the system font, 1 the app font and 2 Times New Roman; the sample is drawn at 36
    // and the name at 20.
    textLabel_->setFont(index == 0 ? systemFont(36) : index == 1 ? appFont(36, FontStyle::Regular) : timesNewRomanFont(36, FontStyle::Regular));
    typeLabel_->setFont(index == 0 ? systemFont(20) : index == 1 ? appFont(20, FontStyle::Regular) : timesNewRomanFont(20, FontStyle::Regular));
    typeLabel_->setText(label);
}

void FontTextButton::applyTapped(bool tapped, const ReaderTheme& theme) {
    // A tapped button is filled with the text colour, a shade off the configured fill in light modes.
    if (tapped)
        setLook(theme.text, 0, theme.onFill);
    else
        setLook(theme.optionButton, 1, theme.text);
}

void FontTextButton::setLook(const QColor& background, double borderWidth, const QColor& texts) {
    background_ = background;
    borderWidth_ = borderWidth;
    setTextColor(textLabel_, texts);
    setTextColor(typeLabel_, texts);
    // The fill and border are only drawn in paintEvent, so a repaint is requested.
    update();
}

void FontTextButton::paintEvent(QPaintEvent*) { RoundedView::paintBackground(this, background_, borderWidth_, borderColor_); }

}  // namespace vireloom
