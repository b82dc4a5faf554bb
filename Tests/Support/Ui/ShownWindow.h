#pragma once
#include <memory>

#include "Bases/BaseViewController.h"

namespace vireloom {
class ViewController;
class Window;
}  // namespace vireloom

namespace vireloom::test {

class TestEnvironment;

// A window of the screen metrics' size showing `root`, made key and active, after a second of the
// world's time, as a person first sees it.
std::unique_ptr<Window> showInWindow(std::shared_ptr<ViewController> root, TestEnvironment& env);

// A plain screen made for the phone's height, with its popups placed as the app's screens place them.
class PopupHostScreen : public BaseViewController {
public:
    using BaseViewController::placePopups;

protected:
    void setupViews() override {
        BaseViewController::setupViews();
        placePopups();
    }
};

}  // namespace vireloom::test
