/*
 * Shows one chapter as a scrolling column: its number, its title, its text on a background that
 * opens a copy-and-share menu, then a "Key ideas" heading over a stack of idea boxes.
 * configureChapterCell fills in the texts and rebuilds the boxes; applyChapterFonts and
 * applyReaderColorMode then restyle whatever is shown. Copy and share, from the menu or from a
 * box, go to the delegate through a guarded pointer, so nothing runs once the cell is gone.
 */
#include "ChapterDetailCell.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Platform/Console.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"
#include "ViewModels/ReaderPaging.h"
#include "Views/Detail/KeyIdeaView.h"

namespace vireloom {

namespace {

QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& color, bool wraps) {
    auto* label = new QLabel(parent);
    // Chapter texts come from the AI: shown as they are, never interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    setTextColor(label, color);
    return label;
}

// A hidden view that keeps its place in the column.
void keepSpaceWhenHidden(QWidget* view) {
    QSizePolicy policy = view->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    view->setSizePolicy(policy);
}

QFont systemFont(int size, bool bold) { return systemSansFont(size, bold); }
}  // namespace

ChapterDetailCell::ChapterDetailCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      scrollView_(new QScrollArea(this)),
      containerView_(new QWidget),
      chapterNoLabel_(makeLabel(containerView_, appFont(15, FontStyle::Bold), colorTextGray(), false)),
      chapterTitleLabel_(makeLabel(containerView_, appFont(20, FontStyle::Bold), colorNearBlack(), true)),
      dataView_(new QWidget(containerView_)),
      chapterContentBgView_(new QWidget(dataView_)),
      chapterContentLabel_(makeLabel(chapterContentBgView_, appFont(15, FontStyle::Regular), colorNearBlack(), true)),
      keyIdeaLabel_(makeLabel(dataView_, appFont(20, FontStyle::Bold), colorNearBlack(), false)),
      keyIdeaStack_(new QWidget(dataView_)),
      keyIdeaLayout_(new QVBoxLayout(keyIdeaStack_)) {
    scrollView_->setFrameShape(QFrame::NoFrame);
    // The container follows the viewport's width, so the wrapping labels break to it. With both
    // bars switched off, the view still scrolls but shows no bar.
    scrollView_->setWidgetResizable(true);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is transparent: the screen's colour shows through.
    scrollView_->setAttribute(Qt::WA_TranslucentBackground);
    scrollView_->viewport()->setAutoFillBackground(false);
    containerView_->setAutoFillBackground(false);
    keyIdeaLabel_->setText("Key ideas");
    keyIdeaLayout_->setSpacing(scaledPx(12));
    keyIdeaLayout_->setContentsMargins(0, 0, 0, 0);
    keepSpaceWhenHidden(keyIdeaLabel_);
    keepSpaceWhenHidden(keyIdeaStack_);
    // Lets a right-click on the content background open the text menu in eventFilter.
    chapterContentBgView_->installEventFilter(this);

    auto* column = new QVBoxLayout(containerView_);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);
    chapterNoLabel_->setContentsMargins(scaledPx(16), 0, scaledPx(16), 0);
    column->addWidget(chapterNoLabel_);
    column->addSpacing(scaledPx(5));
    chapterTitleLabel_->setContentsMargins(16, 0, 16, 0);
    column->addWidget(chapterTitleLabel_);
    column->addWidget(dataView_);
    // The stretch keeps a short chapter at the top of the page.
    column->addStretch(1);

    auto* text = new QVBoxLayout(chapterContentBgView_);
    text->setContentsMargins(scaledPx(16), scaledPx(20), scaledPx(16), scaledPx(16));
    text->addWidget(chapterContentLabel_);

    auto* data = new QVBoxLayout(dataView_);
    data->setContentsMargins(0, 0, 0, scaledPx(10));
    data->setSpacing(0);
    data->addWidget(chapterContentBgView_);
    keyIdeaLabel_->setFixedHeight(scaledPx(24));
    keyIdeaLabel_->setContentsMargins(scaledPx(16), 0, 0, 0);
    data->addWidget(keyIdeaLabel_);
    data->addSpacing(scaledPx(15));
    keyIdeaStack_->setContentsMargins(scaledPx(16), 0, scaledPx(16), 0);
    data->addWidget(keyIdeaStack_);

    // The scroll area takes ownership of the container, which was created without a parent.
    scrollView_->setWidget(containerView_);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scrollView_);
}

std::vector<KeyIdeaView*> ChapterDetailCell::keyIdeaViews() const {
    std::vector<KeyIdeaView*> views;
    for (int i = 0; i < keyIdeaLayout_->count(); ++i)
        if (auto* v = qobject_cast<KeyIdeaView*>(keyIdeaLayout_->itemAt(i)->widget())) views.push_back(v);
    return views;
}

void ChapterDetailCell::configureChapterCell(const ChapterModel& chapter, int number,
                                             const std::optional<std::string>& bookId) {
    // Without a book id, or when the library has no such book, the cell is left as it was. A
    // reused cell then keeps the previous chapter's texts.
    if (!bookId) return;
    const auto book = DetailViewModel::shared()->modelManager.libraryPublisher.value().findShared(*bookId);
    if (!book) return;

    chapterNoLabel_->setText(QString::fromStdString(ReaderPaging::chapterHeading(chapter.id, number)));
    // The intro chapter shows the book's title in place of its own.
    chapterTitleLabel_->setText(QString::fromStdString(ReaderPaging::isIntro(chapter.id) ? book->title : chapter.title));
    chapterContentLabel_->setText(QString::fromStdString(chapter.content));
    const bool hasIdeas = !chapter.ideas.empty();
    keyIdeaLabel_->setVisible(hasIdeas);
    keyIdeaStack_->setVisible(hasIdeas);

    // Empties the stack from the front. Each old box is hidden at once and deleted later from the
    // event loop, while its layout item is freed here.
    while (QLayoutItem* item = keyIdeaLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QPointer<ChapterDetailCell> self(this);
    for (const std::string& idea : chapter.ideas) {
        auto* box = new KeyIdeaView(keyIdeaStack_);
        const QString text = QString::fromStdString(idea);
        // Each box captures its own idea text by value.
        box->copyAction = [self, text] {
            if (self && self->delegate) self->delegate->copyText(text);
        };
        box->shareAction = [self, text] {
            if (self && self->delegate) self->delegate->saveAndShareIdea(text);
        };
        box->ideaLabel()->setText(text);
        keyIdeaLayout_->addWidget(box);
    }
}

// Restyles only the boxes present now, so call it after configureChapterCell. Boxes built later
// keep their default font until this runs again.
void ChapterDetailCell::applyChapterFonts(int textSize, int fontStyle) {
    QFont bold, heading, regular;
    // Style 0 picks the system face, 1 the app's font and 2 Times New Roman. Headings are five
    // points larger, so a size of 15 gives 20 for the title and heading, the sizes the constructor
    // starts with.
    switch (fontStyle) {
        case 0:
            bold = systemFont(textSize, true);
            heading = systemFont(textSize + 5, true);
            regular = systemFont(textSize, false);
            break;
        case 1:
            bold = appFont(textSize, FontStyle::Bold);
            heading = appFont(textSize + 5, FontStyle::Bold);
            regular = appFont(textSize, FontStyle::Regular);
            break;
        case 2:
            bold = timesNewRomanFont(textSize, FontStyle::Bold);
            heading = timesNewRomanFont(textSize + 5, FontStyle::Bold);
            regular = timesNewRomanFont(textSize, FontStyle::Regular);
            break;
        default:
            // An unknown style is logged and no font changes.
            Console::log("out range chapter " + std::to_string(fontStyle));
            return;
    }
    chapterNoLabel_->setFont(bold);
    chapterTitleLabel_->setFont(heading);
    chapterContentLabel_->setFont(regular);
    keyIdeaLabel_->setFont(heading);
    for (KeyIdeaView* box : keyIdeaViews()) box->ideaLabel()->setFont(regular);
}

void ChapterDetailCell::applyReaderColorMode(const QString& mode) {
    // Boxes get the mode before the theme lookup, so they are told even when the theme is missing
    // and the labels keep their colours.
    for (KeyIdeaView* box : keyIdeaViews()) box->applyReadingMode(mode);
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    for (QLabel* label : {chapterTitleLabel_, chapterContentLabel_, keyIdeaLabel_}) setTextColor(label, theme->text);
    setTextColor(chapterNoLabel_, theme->chapterNumber);
    for (KeyIdeaView* box : keyIdeaViews()) {
        box->setBackgroundColor(theme->card);
        box->setBorder(1, theme->text);
    }
}

// Sets the hidden vertical bar, which still drives the scroll position.
void ChapterDetailCell::scrollToTop() { scrollView_->verticalScrollBar()->setValue(0); }

std::vector<ContextMenuItem> ChapterDetailCell::textMenuItems() {
    QPointer<ChapterDetailCell> self(this);
    // The menu copies or shares the content as it stands when the menu opens.
    const QString text = chapterContentLabel_->text();
    return {{"Copy",
             [self, text] {
                 if (self && self->delegate) self->delegate->copyText(text);
             }},
            {"Share", [self, text] {
                 if (self && self->delegate) self->delegate->shareText(text);
             }}};
}

bool ChapterDetailCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chapterContentBgView_ && event->type() == QEvent::ContextMenu) {
        showContextMenu(this, static_cast<QContextMenuEvent*>(event)->globalPos(), textMenuItems());
        // Consumes the event so it goes no further.
        return true;
    }
    return BaseCollectionViewCell::eventFilter(watched, event);
}

}  // namespace vireloom
