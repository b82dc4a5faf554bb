/*
 * Shows a key idea as wrapped plain text inside a rounded, outlined box, padded by an inner
 * container, with colours taken from the reader theme. A context-menu event opens a menu whose two
 * entries call copyAction and shareAction.
 */
#include "KeyIdeaView.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

KeyIdeaView::KeyIdeaView(QWidget* parent) : RoundedView(parent), centerView_(new QWidget(this)), ideaLabel_(new QLabel) {
    setBackgroundColor(colorLightGray());
    setCornerRadius(this, scaled(12));
    setBorder(1, colorNearBlack());
    ideaLabel_->setTextFormat(Qt::PlainText);
    ideaLabel_->setWordWrap(true);
    ideaLabel_->setFont(appFont(15, FontStyle::Regular));
    setTextColor(ideaLabel_, colorNearBlack());

    // The padding is rounded to whole pixels because layout margins take ints.
    const int inset = static_cast<int>(std::lround(scaled(10)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(inset, inset, inset, inset);
    outer->addWidget(centerView_);
    auto* inner = new QVBoxLayout(centerView_);
    inner->setContentsMargins(0, 0, 0, 0);
    // The label was made without a parent; adding it to this layout parents it to centerView_.
    inner->addWidget(ideaLabel_);
}

void KeyIdeaView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setBackgroundColor(theme->keyIdea);
    setTextColor(ideaLabel_, theme->text);
}

std::vector<ContextMenuItem> KeyIdeaView::menuItems() {
    // With the guarded pointer, a menu entry that fires after the view is gone does nothing; an
    // unset action also does nothing.
    QPointer<KeyIdeaView> self(this);
    return {{"Copy",
             [self] {
                 if (self && self->copyAction) self->copyAction();
             }},
            {"Share & save", [self] {
                 if (self && self->shareAction) self->shareAction();
             }}};
}

void KeyIdeaView::contextMenuEvent(QContextMenuEvent* event) { showContextMenu(this, event->globalPos(), menuItems()); }

}  // namespace vireloom
