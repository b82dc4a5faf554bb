/*
 * Builds the how-to screen. A 56-high header is pinned to the top, and a scroll area fills the
 * rest below it. The scroll area holds one column: the heading, six GuideView step cards and the
 * paged result card. The step cards take their texts, pictures and picture heights from kSteps in
 * table order. setupViews creates and places everything, and setupRx makes the header's close
 * button dismiss the screen.
 */
#include "GuideViewController.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "Components/Header/ScreenHeader.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Guide/GuideCollectionView.h"
#include "Views/Guide/GuideView.h"

namespace vireloom {

namespace {
struct Step {
    const char* title;
    const char* subtitle;
    const char* image;
    int imageHeight;
};
// Table order is page order, and the header's step accessors read steps_ by these same indexes.
// imageHeight fixes each card's picture height.
const Step kSteps[6] = {
    {"1. Open search", "Tap the Explore button to open the search screen.", "image_guide_1", 110},
    {"2. Choose a topic", "Select a topic to narrow down your search.", "image_guide_2", 189},
    {"3. Select a book", "Select a book that already has a summary.", "image_guide_3", 273},
    {"4. Choose summary options", "Select the summary length, tone, and language.", "image_guide_4", 366},
    {"5. Generate summary", "Review the settings and start generating the summary.", "image_guide_5", 262},
    {"6. Choose how to read the book", "Select one option to read the book.", "image_guide_6", 262},
};
}  // namespace

QScrollArea* GuideViewController::scrollView() const { return scrollView_; }
QWidget* GuideViewController::contentView() const { return contentView_; }
QLabel* GuideViewController::titleLabel() const { return titleLabel_; }

void GuideViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();

    ScreenHeader* header = screenHeader();
    header->setupHeader("How it work", false, false);
    header->setParent(root);
    header->show();

    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // With a resizable content widget and the horizontal bar always off, the content takes the
    // viewport's width, and the wrapped labels fold to it. Vertical scrolling still works; only
    // its bar is hidden.
    scrollView_->setWidgetResizable(true);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below reparents it into the scroll area, which then owns
    // it.
    contentView_ = new QWidget;
    contentView_->setAutoFillBackground(false);

    titleLabel_ = new QLabel(contentView_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setWordWrap(true);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(titleLabel_, "How to summarize and generate audio for a book", colorNearBlack());

    auto* column = new QVBoxLayout(contentView_);
    column->setContentsMargins(16, 16, 16, 10);
    column->setSpacing(0);
    column->addWidget(titleLabel_);
    column->addSpacing(8);
    for (int i = 0; i < 6; ++i) {
        steps_[i] = new GuideView(contentView_);
        steps_[i]->configure(kSteps[i].title, kSteps[i].subtitle, kSteps[i].image, kSteps[i].imageHeight);
        column->addWidget(steps_[i]);
        // Spacing follows every step card, so the result card also sits 20 below the sixth step.
        column->addSpacing(20);
    }
    resultView_ = new GuideCollectionView(contentView_);
    column->addWidget(resultView_);
    scrollView_->setWidget(contentView_);

    Anchors(header).horizontalEdges(root);
    Anchors(header).top(topOf(root));
    Anchors(header).height(56);
    Anchors(scrollView_).top(bottomOf(header));
    Anchors(scrollView_).horizontalEdges(root);
    Anchors(scrollView_).bottom(bottomOf(root));
}

void GuideViewController::setupRx() {
    BaseViewController::setupRx();
    // The guarded pointer turns null once the controller is destroyed, so a close tap that arrives
    // afterwards does nothing.
    QPointer<GuideViewController> self(this);
    screenHeader()->closeAction = [self] {
        if (self) self->dismiss(true);
    };
}

}  // namespace vireloom
