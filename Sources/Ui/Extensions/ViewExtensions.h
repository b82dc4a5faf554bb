#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "Framework/Background.h"

class QBoxLayout;
class QLabel;
class QWidget;

namespace vireloom {

// A soft shadow around the view: black at 5 % opacity, no offset, 10 px blur.
void addShadow(QWidget* view);

// What an icon-only button does, for screen readers and as its tooltip.
void nameIconButton(QWidget* button, const QString& name);
// The view (and its children) drawn into an image the size of its bounds, at the screen's scale.
QImage asImage(QWidget* view);

// The rounded-corner radius a view draws its background with. Views of this app that paint a
// background (RoundedView, MainButton, SymbolButton) honour it; it does not clip children.
void setCornerRadius(QWidget* view, double radius);
double cornerRadius(const QWidget* view);

// Vertical margins of top × s and bottom × s, none at the sides (Qt keeps whole pixels).
void setScaledLayoutMargins(QBoxLayout* layout, int top, int bottom);

// Label helpers.
void setTextAndColor(QLabel* label, const QString& text, const QColor& color);
// Appends `text` one character at a time after 0.05 s, `characterDelay` / 100 seconds apart, on
// the main scheduler, then calls `completion(true)`. Stops quietly when the label goes away.
void typewrite(QLabel* label, const QString& text, double characterDelay, std::function<void(bool)> completion = {});
// A black shadow at 25 % opacity, offset (2.5, 2.5).
void addTextShadow(QLabel* label);

// The user-perceived characters of a text (grapheme clusters).
QStringList userCharacters(const QString& text);

// Text colour of a label through its palette.
void setTextColor(QWidget* view, const QColor& color);
QColor textColor(const QWidget* view);

}  // namespace vireloom
