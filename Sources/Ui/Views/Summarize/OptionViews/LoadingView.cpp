#include "LoadingView.h"

#include <QLabel>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/Anchors.h"

namespace vireloom {

LoadingView::LoadingView(QWidget* parent)
    : RoundedView(parent), loadingSearchIndicator_(new ActivityIndicator(ActivityIndicator::Style::large, this)),
      captionLabel_(new QLabel(this)) {
    setBackgroundColor(colorCream());
    loadingSearchIndicator_->setColor(colorNearBlack());
    Anchors(loadingSearchIndicator_).center(this);
    Anchors(loadingSearchIndicator_).size(scaled(60), scaled(60));

    captionLabel_->setTextFormat(Qt::PlainText);
    captionLabel_->setFont(appFont(16, FontStyle::Regular));
    captionLabel_->setWordWrap(true);
    captionLabel_->setAlignment(Qt::AlignCenter);
    // On a card of its own: the faded sheet's fields show through the overlay around it, never under its words.
    captionLabel_->setStyleSheet(QString("QLabel { background: %1; color: %2; border-radius: %3px; padding: 0 %4px; }")
                                     .arg(colorCream().name(), colorNearBlack().name())
                                     .arg(scaled(16))
                                     .arg(scaled(12)));
    Anchors(captionLabel_).top(bottomOf(loadingSearchIndicator_), scaled(16));
    Anchors(captionLabel_).horizontalEdges(this, scaled(8));
    // Room for a few lines: a caption is a sentence or two.
    Anchors(captionLabel_).height(4 * captionLabel_->fontMetrics().lineSpacing());
    captionLabel_->hide();
}

void LoadingView::setCaption(const QString& caption) {
    captionLabel_->setText(caption);
    captionLabel_->setVisible(!caption.isEmpty());
}

}  // namespace vireloom
