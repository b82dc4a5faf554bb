/*
 * Renders a demo screen stack offscreen and saves a PNG of each state, so the framework's push,
 * modal styles, overlay and toast can be looked at. GridScreen is the navigation root: a 40-tile
 * grid with one tile preselected and a spinner. PickerScreen is a transparent popup holding a
 * small box. The test pushes a screen and shoots it halfway, pops it, then presents and dismisses
 * each modal style in turn on the same home screen. It ends with a toast.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "Framework/ActivityIndicator.h"
#include "Framework/AlertController.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/NavigationController.h"
#include "Framework/Toast.h"
#include "Framework/Window.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/RecordingScreen.h"

using namespace vireloom;
using test::RecordingScreen;
using test::TallSheet;

namespace {

// A grid of numbered tiles, with a spinner, for the screenshots.
class GridScreen : public RecordingScreen, CollectionViewDataSource {
public:
    using RecordingScreen::RecordingScreen;

protected:
    void viewDidLoad() override {
        RecordingScreen::viewDidLoad();
        auto layout = std::make_shared<FlowLayout>();
        // Two columns: (393 - 42) / 2.0 gives tiles 175.5 wide and 120 tall.
        layout->setItemSize({(393 - 42) / 2.0, 120});
        layout->setMinimumLineSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        grid_ = new CollectionView(layout, view());
        grid_->setContentInset({16, 0, 16, 0});
        grid_->registerCell<Tile>("tile");
        Anchors(grid_).horizontalEdges(view());
        Anchors(grid_).top(topOf(view()), 160);
        Anchors(grid_).bottom(bottomOf(view()));
        grid_->setDataSource(this);
        // Selecting tile 3 without animation makes the screenshot show the selected palette on one
        // tile.
        grid_->selectItem(3, false, ScrollPosition::none);
        auto* spinner = new ActivityIndicator(ActivityIndicator::Style::large, view());
        spinner->setColor(QColor("#212122"));
        Anchors(spinner).centerX(centerXOf(view()));
        Anchors(spinner).top(topOf(view()), 60);
        spinner->startAnimating();
    }

private:
    class Tile : public CollectionViewCell {
    public:
        Tile() {
            label_ = new QLabel(this);
            label_->setAlignment(Qt::AlignCenter);
            Anchors(label_).edges(this);
            setAutoFillBackground(true);
            // Runs Tile's own override, since a virtual call in a constructor uses the class being
            // built, so a new tile starts with the unselected colours.
            selectionChanged(false);
        }
        // Dequeued tiles are reused, so the text must be set on every call, not only when a tile
        // is created.
        void show(int i) { label_->setText(QString::number(i)); }

    protected:
        void selectionChanged(bool selected) override {
            QPalette p = palette();
            p.setColor(QPalette::Window, selected ? QColor("#212122") : QColor("#e8e2cc"));
            p.setColor(QPalette::WindowText, selected ? Qt::white : Qt::black);
            setPalette(p);
        }

    private:
        QLabel* label_;
    };
    int numberOfItems(CollectionView&) override { return 40; }
    CollectionViewCell* cellForItem(CollectionView& view, int index) override {
        // Tiles come from the "tile" registration in viewDidLoad; dequeueing before registerCell
        // would have no type to build.
        auto* tile = view.dequeueReusableCell<Tile>("tile", index);
        tile->show(index);
        return tile;
    }
    CollectionView* grid_ = nullptr;
};


// A transparent popup with a small box near the top right, like the option pickers.
class PickerScreen : public RecordingScreen {
public:
    // Empty title and a transparent background leave the presenting screen visible around the box.
    PickerScreen(std::shared_ptr<std::vector<std::string>> j) : RecordingScreen("", std::move(j), Qt::transparent) {}

protected:
    void viewDidLoad() override {
        RecordingScreen::viewDidLoad();
        auto* box = new QLabel("Quick\nMedium\nDetailed", view());
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet("background: white; border: 1px solid #ccc; border-radius: 12px;");
        Anchors(box).right(rightOf(view()), -21);
        Anchors(box).top(topOf(view()), 455);
        Anchors(box).size(150, 120);
    }
};

}  // namespace

TEST(ScreenFrameworkDemo, RendersPushedAndPresentedScreensInEveryStyle) {
    test::TestEnvironment env;
    // Frames stay off except around the push, so that shot catches a transition half done.
    AnimatedValue::setFramesEnabled(false);
    const char* dirEnv = std::getenv("VIRELOOM_SCREENSHOTS");
    // The VIRELOOM_SCREENSHOTS variable overrides the output folder; otherwise the shots go under
    // the build directory.
    const QString dir = QString::fromUtf8(dirEnv ? dirEnv : VIRELOOM_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    auto shoot = [&](Window& w, const QString& name) {
        // The shot's name is streamed with the failure, so a PNG that could not be written is
        // named.
        EXPECT_TRUE(w.grab().save(dir + "/framework-" + name + ".png")) << name.toStdString();
    };

    auto journal = std::make_shared<std::vector<std::string>>();
    Window window;
    auto home = std::make_shared<GridScreen>("Home", journal, QColor("#FCF9ED"));
    auto nav = std::make_shared<NavigationController>(home);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    auto* mini = new QLabel("mini player (window overlay)");
    mini->setAlignment(Qt::AlignCenter);
    mini->setStyleSheet("background: #212122; color: white; border-radius: 16px;");
    window.addOverlayView(mini);
    Anchors(mini).horizontalEdges(&window, 20);
    Anchors(mini).height(65);
    Anchors(mini).bottom(bottomOf(&window), -33);
    env.advance(0.5);
    shoot(window, "home");

    AnimatedValue::setFramesEnabled(true);
    nav->pushViewController(RecordingScreen::make("Pushed", journal, QColor("#d8e8f0")), true);
    // Advancing by half the push duration leaves the transition midway for the shot.
    env.advance(TransitionDurations::push / 2);
    shoot(window, "push-midway");
    env.advance(1);
    AnimatedValue::setFramesEnabled(false);
    // Pops without animation, so every modal below is presented from the home screen alone.
    nav->popViewController(false);

    struct Style {
        const char* name;
        std::shared_ptr<ViewController> screen;
        ModalPresentationStyle style;
    };
    // The alert is built once with its two actions and then treated like any other screen in the
    // loop, with the custom style.
    auto alert = AlertController::make("Delete this book?", "This action can’t be undone.");
    alert->addAction({"Cancel", AlertController::ActionStyle::cancel, {}});
    alert->addAction({"Delete", AlertController::ActionStyle::destructive, {}});
    const Style styles[] = {
        {"page-sheet", RecordingScreen::make("Page sheet", journal, QColor("#f0e0d8")), ModalPresentationStyle::pageSheet},
        {"form-sheet", RecordingScreen::make("Form sheet", journal, QColor("#e0f0d8")), ModalPresentationStyle::formSheet},
        {"full-screen", RecordingScreen::make("Full screen", journal, QColor("#d8d8f0")), ModalPresentationStyle::fullScreen},
        {"over-full-screen", RecordingScreen::make("Over full screen", journal, QColor(0, 0, 0, 0)),
         ModalPresentationStyle::overFullScreen},
        {"custom-picker", std::make_shared<PickerScreen>(journal), ModalPresentationStyle::custom},
        {"bottom-sheet", std::make_shared<TallSheet>("Bottom sheet 650", journal, QColor("#FCF9ED")),
         ModalPresentationStyle::bottomSheet},
        {"alert", alert, ModalPresentationStyle::custom},
    };
    for (const auto& s : styles) {
        s.screen->setModalPresentationStyle(s.style);
        // Each present starts from a bare home screen, because the previous iteration dismissed
        // its screen and checked for that.
        home->present(s.screen, true);
        env.advance(1);
        shoot(window, s.name);
        s.screen->dismiss(true);
        env.advance(1);
        // If a dismissal has not finished within the 1 s advance, the next present would stack on
        // it, so this check runs for every style.
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
    // The toast lasts 0.5 s. The first shot is taken at once, and "home-after" is taken a full
    // second later.
    Toast::show(home->view(), "Copied", 0.5);
    shoot(window, "toast");
    env.advance(1);
    shoot(window, "home-after");
}
