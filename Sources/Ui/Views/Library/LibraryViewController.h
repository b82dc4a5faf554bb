#pragma once
#include <QPointer>
#include <memory>

#include "Bases/BaseViewController.h"
#include "Models/BookModel.h"

namespace vireloom {

class LibraryView;
class LibraryViewModel;
class ScreenHeader;

// "My Books": every stored book in a paged grid; a tap opens the book's overview page on this
// screen's own navigation controller, the close button leaves.
class LibraryViewController : public BaseViewController {
    Q_OBJECT
public:
    LibraryViewController();
    ~LibraryViewController() override;

    LibraryView* libraryView();
    ScreenHeader* headerView() { return screenHeader(); }
    std::shared_ptr<LibraryViewModel> viewModel;

    void openBook(const BookModel& book);

protected:
    // Fits any window height: its shelf scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;

private:
    std::shared_ptr<ViewController> makeCoverScreen(const BookModel& book);
    QPointer<LibraryView> libraryView_;
};

}  // namespace vireloom
