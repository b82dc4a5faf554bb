#include "GuideSummarizingViewController.h"

#include <QPointer>

#include "Components/Others/CustomCircularProgressView.h"
#include "Rx/SharedSchedulers.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Summarize/SummarizingProcessView.h"
#include "Views/Summarize/WyLoadingLabel.h"

namespace vireloom {

std::shared_ptr<GuideSummarizingViewController> GuideSummarizingViewController::make(std::optional<BookModel> bookModel) {
    auto screen = std::make_shared<GuideSummarizingViewController>();
    screen->bookModel = std::move(bookModel);
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    return screen;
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
    runGuideScript();
}

void GuideSummarizingViewController::runGuideScript() {
    // The scripted steps keep the screen until they have run.
    auto keep = weak_from_this().lock();
    QPointer<GuideSummarizingViewController> self(this);
    sharedSchedulers().main->scheduleAfter(1.0, [keep, self] {
        if (self) self->processProgress()->setProgress(true, 0.5);
    });
    sharedSchedulers().main->scheduleAfter(2.0, [keep, self] {
        if (!self) return;
        self->processProgress()->setProgress(true, 1.0);
        self->finishGuideSummarizing();
    });
}

void GuideSummarizingViewController::finishGuideSummarizing() {
    auto keep = weak_from_this().lock();
    QPointer<GuideSummarizingViewController> self(this);
    sharedSchedulers().main->scheduleAfter(1.0, [keep, self] {
        if (self) self->dismissAndOpenReader();
    });
}

void GuideSummarizingViewController::dismissAndOpenReader() {
    if (!bookModel) return dismiss(true);
    ViewController* presenter = presentingViewController();
    if (!presenter) return;
    auto heldPresenter = presenter->shared_from_this();
    dismiss(true, [heldPresenter, sample = *bookModel] { DetailViewController::openReader(*heldPresenter, sample); });
}

void GuideSummarizingViewController::progressDidFinish() {
    if (auto* title = processTitleLabel()) title->stopAnimating();
}

}  // namespace vireloom
