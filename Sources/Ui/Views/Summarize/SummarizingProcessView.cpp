/*
 * Builds the summarising body: a progress ring at the top, an animated "Processing" title under it
 * and a wrapped hint pinned to the bottom, all tied together with anchors. install titles the
 * screen's header and centres this view on the root, and sizeHint and leastRootHeight work out the
 * height that shows the body whole. They add the same parts and the same 5-point overlap that the
 * anchors use.
 */
#include "SummarizingProcessView.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Views/Summarize/WyLoadingLabel.h"

namespace vireloom {

namespace {
// The ring's square side, rounded to whole pixels; the created size, the anchored size and
// sizeHint all use it, so they agree.
int ringSide() { return static_cast<int>(std::lround(scaled(140))); }
}  // namespace

SummarizingProcessView::SummarizingProcessView(CircularProgressDelegate* ringDelegate, QWidget* parent)
    : QWidget(parent),
      processProgress_(new CustomCircularProgressView(QSize(ringSide(), ringSide()), this)),
      processTitleLabel_(new WyLoadingLabel("Processing", "...", this)),
      processSubTitleLabel_(new QLabel(this)) {
    fillBackground(this, colorCream());

    processProgress_->setTrackColor(withAlpha(colorNearBlack(), 0.2));
    processProgress_->setProgressColor(colorInk());
    // The delegate is handed straight to the ring; this view keeps no other link to it.
    processProgress_->setDelegate(ringDelegate);
    Anchors(processProgress_).centerX(centerXOf(this));
    Anchors(processProgress_).top(topOf(this));
    Anchors(processProgress_).size(ringSide(), ringSide());

    setTextColor(processTitleLabel_, colorNearBlack());
    processTitleLabel_->setFont(appFont(20, FontStyle::Bold));
    Anchors(processTitleLabel_).centerX(centerXOf(this));
    // Below the ring's stroke, which ends a few points inside the ring's frame: the title never
    // covers the ring.
    Anchors(processTitleLabel_).top(bottomOf(processProgress_));

    processSubTitleLabel_->setTextFormat(Qt::PlainText);
    // Plain text with a hard line break, so the two lines stay apart unless the width forces more
    // wrapping.
    processSubTitleLabel_->setText("it could take up to 3 minutes,\nplease don't close or switch the app.");
    // The palette's muted grey that stays readable on cream (ash there is about 2:1).
    setTextColor(processSubTitleLabel_, colorDimGray());
    processSubTitleLabel_->setFont(appFont(15, FontStyle::Regular));
    processSubTitleLabel_->setWordWrap(true);
    processSubTitleLabel_->setAlignment(Qt::AlignCenter);
    // Spanning the view's full width gives word wrap its limit and lets AlignCenter centre each
    // line.
    Anchors(processSubTitleLabel_).horizontalEdges(this);
    Anchors(processSubTitleLabel_).bottom(bottomOf(this));
    // The hint starts 5 scaled above the title's bottom, the same amount sizeHint takes off the
    // height.
    Anchors(processSubTitleLabel_).top(bottomOf(processTitleLabel_), -scaled(5));
}

SummarizingProcessView* SummarizingProcessView::install(QWidget* root, ScreenHeader& header,
                                                        CircularProgressDelegate* ringDelegate) {
    header.setupHeader("Summarizing", false, false);
    auto* view = new SummarizingProcessView(ringDelegate, root);
    Anchors(view).center(root);
    view->show();
    view->processTitleLabel()->startAnimating();
    return view;
}

QSize SummarizingProcessView::sizeHint() const {
    // The hint keeps its own line breaks and wraps only where the screen is too narrow for them.
    const int widest = std::max(1, static_cast<int>(std::lround(scaled(393))));
    const QRect hint = processSubTitleLabel_->fontMetrics().boundingRect(
        QRect(0, 0, widest, 100000), Qt::TextWordWrap | Qt::AlignCenter, processSubTitleLabel_->text());
    // The widest the title gets: the static text with every dot.
    const QSize title = processTitleLabel_->fontMetrics().size(
        0, processTitleLabel_->staticText() + processTitleLabel_->animateText());
    // The widest of the three parts sets the width, since each is centred or spans the view.
    const int width = std::max({ringSide(), title.width(), hint.width()});
    // Ring, title and hint stacked, less the overlap: with a 140 ring, a 24 title, an overlap of 5
    // and a 40 hint, the height is 140 + 24 − 5 + 40 = 199.
    const int height = ringSide() + processTitleLabel_->sizeHint().height() -
                       static_cast<int>(std::lround(scaled(5))) + hint.height();
    return {width, height};
}

double SummarizingProcessView::leastRootHeight() const {
    // install centres the view, so the header's height is kept clear both above and below: with a
    // 60 header and a 199 body the root needs 319.
    return 2.0 * ScreenHeader::preferredHeight() + sizeHint().height();
}

}  // namespace vireloom
