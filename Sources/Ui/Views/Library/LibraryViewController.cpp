/*
 * Builds the My Books screen: a header with a close button above the library grid, plus the
 * popups. setupViews places the header and the grid in the root view, and setupRx connects the
 * grid's tap to openBook and the header's close button to dismissal. A tapped book opens a
 * CoverViewController pushed onto this screen's navigation controller.
 */
#include "LibraryViewController.h"

#include "Views/Overview/CoverViewController.h"

#include <QPointer>

#include "Components/Header/ScreenHeader.h"
#include "Components/Popup/NotificationPopup.h"
#include "Framework/Anchors.h"
#include "Framework/NavigationController.h"
#include "Platform/Console.h"
#include "ViewModels/LibraryViewModel.h"
#include "Views/Library/LibraryView.h"

namespace vireloom {

LibraryViewController::LibraryViewController() : viewModel(std::make_shared<LibraryViewModel>()) {
    setShowsInterstitialOnAppear(true);
}

LibraryViewController::~LibraryViewController() {
    // Made before the screen placed it: nobody else owns it.
    if (libraryView_ && !libraryView_->parentWidget()) delete libraryView_.data();
}

LibraryView* LibraryViewController::libraryView() {
    // Created without a parent, so it can be reached before setupViews runs; setupViews reparents
    // it to the root, and from then on its Qt parent deletes it.
    if (!libraryView_) libraryView_ = new LibraryView;
    return libraryView_;
}

void LibraryViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeader* header = headerView();
    header->setParent(root);
    header->setupHeader("My Books", false, false);
    Anchors(header).top(topOf(root));
    Anchors(header).horizontalEdges(root);
    Anchors(header).height(56);
    header->show();

    LibraryView* grid = libraryView();
    grid->setParent(root);
    Anchors(grid).top(bottomOf(header));
    Anchors(grid).horizontalEdges(root);
    Anchors(grid).bottom(bottomOf(root));
    grid->show();

    placePopups();
    QPointer<LibraryViewController> self(this);
    // Shared by both popup actions; the QPointer keeps a late call from touching a deleted
    // controller.
    const auto hide = [self] {
        if (self) self->notiPopup()->hide();
    };
    notiPopup()->acceptAction = hide;
    notiPopup()->hidePopupAction = hide;
}

void LibraryViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<LibraryViewController> self(this);
    libraryView()->openBookAction = [self](const BookModel& book) {
        if (self) self->openBook(book);
    };
    headerView()->closeAction = [self] {
        if (self) self->dismiss(true);
    };
}

void LibraryViewController::openBook(const BookModel& book) {
    auto* nav = navigationController();
    // Without a navigation controller the tap is ignored.
    if (!nav) return;
    if (auto cover = makeCoverScreen(book)) nav->pushViewController(cover, true);
}

std::shared_ptr<ViewController> LibraryViewController::makeCoverScreen(const BookModel& book) {
    auto cover = std::make_shared<CoverViewController>();
    // The cover screen gets its own copy of the book model.
    cover->bookModel = book;
    return cover;
}

}  // namespace vireloom
