/*
 * Stacks a bold "About" heading over a wrapping plain-text body, both in near-black, in a column
 * inset 16 on each side.
 */
#include "AboutBookView.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

AboutBookView::AboutBookView(QWidget* parent)
    : QWidget(parent), aboutTitleLabel_(new QLabel(this)), aboutContentLabel_(new QLabel(this)) {
    aboutTitleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(aboutTitleLabel_, "About", colorNearBlack());
    // Plain text keeps any markup-like characters in the introduction from being read as rich
    // text.
    aboutContentLabel_->setTextFormat(Qt::PlainText);
    aboutContentLabel_->setFont(appFont(18, FontStyle::Regular));
    aboutContentLabel_->setWordWrap(true);
    setTextColor(aboutContentLabel_, colorNearBlack());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    // The gap between heading and body is scaled(5), rounded to whole pixels.
    column->setSpacing(static_cast<int>(std::lround(scaled(5))));
    column->addWidget(aboutTitleLabel_);
    column->addWidget(aboutContentLabel_);
}

}  // namespace vireloom
