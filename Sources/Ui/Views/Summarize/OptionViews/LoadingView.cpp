#include "LoadingView.h"

#include "Extensions/Palette.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/Anchors.h"

namespace vireloom {

LoadingView::LoadingView(QWidget* parent)
    : RoundedView(parent), loadingSearchIndicator_(new ActivityIndicator(ActivityIndicator::Style::large, this)) {
    setBackgroundColor(colorCream());
    loadingSearchIndicator_->setColor(colorNearBlack());
    Anchors(loadingSearchIndicator_).center(this);
    Anchors(loadingSearchIndicator_).size(scaled(60), scaled(60));
}

}  // namespace vireloom
