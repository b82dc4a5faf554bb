#pragma once
#include <functional>
#include <memory>

namespace vireloom {

class ViewController;
struct BookModel;

// The screens that code below the screens opens: a base screen going home, the app-open flow
// handing over to Home, the mini player opening its book. The screens register how each is made
// at start-up (registerScreens(), called when the app delegate is made), so bases, managers and
// ads never name a screen. Until then each gives no screen. Main thread only.
class ScreenFactory {
public:
    using HomeMaker = std::function<std::shared_ptr<ViewController>()>;
    using BookListeningMaker = std::function<std::shared_ptr<ViewController>(const BookModel& book, int chapterIndex)>;

    static void setHome(HomeMaker make);
    static void setBookListening(BookListeningMaker make);

    // A new Home screen.
    static std::shared_ptr<ViewController> home();
    // A new book screen opened on `book`'s chapter `chapterIndex`, in listen mode.
    static std::shared_ptr<ViewController> bookListening(const BookModel& book, int chapterIndex);
};

}  // namespace vireloom
