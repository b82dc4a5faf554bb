/*
 * Registers two factory closures: each Home request makes a new HomeViewController, and each
 * book-listening request makes a new DetailViewController holding the book and the given chapter
 * index, with read mode off.
 */
#include "RegisterScreens.h"

#include "Framework/ScreenFactory.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Home/HomeViewController.h"

namespace vireloom {

void registerScreens() {
    ScreenFactory::setHome([] { return std::make_shared<HomeViewController>(); });
    ScreenFactory::setBookListening([](const BookModel& book, int chapterIndex) {
        auto detail = std::make_shared<DetailViewController>();
        detail->isCover = true;
        detail->bookModel = book;
        detail->currentIndex = chapterIndex;
        detail->isReadMode = false;  // listen mode
        return detail;
    });
}

}  // namespace vireloom
