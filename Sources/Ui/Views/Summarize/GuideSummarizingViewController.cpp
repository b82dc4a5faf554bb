/*
 * Shows the tour's scripted summarising run. setupViews installs the process view under the header
 * and starts a SummarizingFlow in guide mode with this screen as its display; the flow then calls
 * setProgress and runDidFinish. Until setupViews has run, the accessors return null and the
 * progress calls do nothing.
 */
#include "GuideSummarizingViewController.h"

#include "Components/Others/CustomCircularProgressView.h"
#include "ViewModels/SummarizingFlow.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Summarize/SummarizingProcessView.h"
#include "Views/Summarize/WyLoadingLabel.h"

namespace vireloom {

std::shared_ptr<GuideSummarizingViewController> GuideSummarizingViewController::make(std::optional<BookModel> bookModel) {
    // Built with make_shared because setupViews and runDidFinish call shared_from_this, which
    // needs an owning shared pointer.
    auto screen = std::make_shared<GuideSummarizingViewController>();
    screen->bookModel = std::move(bookModel);
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    return screen;
}

double GuideSummarizingViewController::shortestWindowHeight() const {
    // Before setupViews there is no process view, so the base class's height applies.
    return processView_ ? processView_->leastRootHeight() : BaseViewController::shortestWindowHeight();
}

CustomCircularProgressView* GuideSummarizingViewController::processProgress() const {
    return processView_ ? processView_->processProgress() : nullptr;
}
WyLoadingLabel* GuideSummarizingViewController::processTitleLabel() const {
    return processView_ ? processView_->processTitleLabel() : nullptr;
}
QLabel* GuideSummarizingViewController::processSubTitleLabel() const {
    return processView_ ? processView_->processSubTitleLabel() : nullptr;
}

void GuideSummarizingViewController::setupViews() {
    BaseViewController::setupViews();
    placeScreenHeader();
    // The close button shows but is bound to nothing: the tour goes on by itself.
    processView_ = SummarizingProcessView::install(view(), *screenHeader(), this);
    // The flow keeps this screen as a SummarizingDisplay through a pointer cast from the screen's
    // own shared pointer.
    auto self = std::static_pointer_cast<GuideSummarizingViewController>(shared_from_this());
    flow_ = std::make_shared<SummarizingFlow>(std::static_pointer_cast<SummarizingDisplay>(self), bookModel, true);
    flow_->startGuideScript();
}

void GuideSummarizingViewController::setProgress(float percent) {
    if (auto* progress = processProgress()) progress->setProgress(true, percent);
}

void GuideSummarizingViewController::runDidFinish() {
    if (!bookModel) return dismiss(true);
    ViewController* presenter = presentingViewController();
    // With no presenting screen there is nowhere to open the reader, so the screen stays.
    if (!presenter) return;
    // A shared pointer keeps the presenter alive until the dismiss completion opens the reader on
    // it; the book is copied into the closure.
    auto heldPresenter = presenter->shared_from_this();
    dismiss(true, [heldPresenter, sample = *bookModel] { DetailViewController::openReader(*heldPresenter, sample); });
}

void GuideSummarizingViewController::progressDidFinish() {
    if (auto* title = processTitleLabel()) title->stopAnimating();
}

}  // namespace vireloom
