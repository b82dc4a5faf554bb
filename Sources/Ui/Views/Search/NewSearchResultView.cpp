/*
 * Builds the "Result" block: a title label above a container that holds the grid. Each result list
 * the shared store publishes is handled on the main scheduler: the grid reloads, the container
 * height is recomputed from the grid's content, and the block lays out again. preferredHeight adds
 * the title, an 8-unit gap and that height, so the page can stack the block. viewModel_ is only
 * held here.
 */
#include "NewSearchResultView.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "AiSearchView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom {

NewSearchResultView::NewSearchResultView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel("Result", this)),
      containerView_(new QWidget(this)),
      aiSearchView_(new AiSearchView(containerView_)),
      viewModel_(SearchViewModel::shared()) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    // Subscribed after the grid, so the grid has updated when the block sizes itself.
    ModelManagerImpl::shared().searchResultPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([this](const SearchResultList&) {
            aiSearchView_->reloadData();
            // The content height plus 20 is rounded up, with a floor of 350 scaled units. At a
            // scale of 1, a content height of 500.3 gives 521, while 100 gives 350.
            containerHeight_ = std::max(static_cast<int>(std::ceil(aiSearchView_->contentHeight() + 20)),
                                        static_cast<int>(scaled(350)));
            layoutBlock();
        })
        .disposed(disposeBag_);
}

// Before the first publication containerHeight_ is 0, so only the title and the gap count.
int NewSearchResultView::preferredHeight() const { return titleLabel_->sizeHint().height() + 8 + containerHeight_; }

void NewSearchResultView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBlock();
}

void NewSearchResultView::layoutBlock() {
    const int titleH = titleLabel_->sizeHint().height();
    // The title has a 16-unit inset on each side. max keeps the width from going negative when the
    // block is narrower than 32.
    titleLabel_->setGeometry(16, 0, std::max(0, width() - 32), titleH);
    containerView_->setGeometry(0, titleH + 8, width(), containerHeight_);
    // The grid fills the whole container, so it follows containerHeight_.
    aiSearchView_->setGeometry(containerView_->rect());
}

}  // namespace vireloom
