#include "LoadingView.h"

#include "Extensions/Palette.h"
#include "Platform/ActivityIndicator.h"
#include "Platform/Anchors.h"

namespace vireloom {

LoadingView::LoadingView(QWidget* parent)
    : RoundedView(parent), loadingSearchIndicator_(new ActivityIndicator(ActivityIndicator::Style::large, this)) {
    setBackgroundColor(colorCream());
    loadingSearchIndicator_->setColor(colorNearBlack());
    Anchors(loadingSearchIndicator_).center(this);
    Anchors(loadingSearchIndicator_).size(scaled(60), scaled(60));
}

}  // namespace vireloom
