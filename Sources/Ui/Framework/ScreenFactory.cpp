/*
 * Keeps one process-wide pair of screen makers that start-up fills and the accessors call. Each
 * accessor returns nullptr while its maker is unset, and a later set replaces the earlier maker.
 */
#include "ScreenFactory.h"

#include "Framework/ViewController.h"

namespace vireloom {

namespace {
struct Makers {
    ScreenFactory::HomeMaker home;
    ScreenFactory::BookListeningMaker bookListening;
};

Makers& makers() {
    static Makers& instance = *new Makers;  // never destroyed: a screen may still be made while the process ends
    return instance;
}
}  // namespace

void ScreenFactory::setHome(HomeMaker make) { makers().home = std::move(make); }

void ScreenFactory::setBookListening(BookListeningMaker make) { makers().bookListening = std::move(make); }

std::shared_ptr<ViewController> ScreenFactory::home() { return makers().home ? makers().home() : nullptr; }

// The book is handed straight to the maker, and chapterIndex is not checked here.
std::shared_ptr<ViewController> ScreenFactory::bookListening(const BookModel& book, int chapterIndex) {
    return makers().bookListening ? makers().bookListening(book, chapterIndex) : nullptr;
}

}  // namespace vireloom
