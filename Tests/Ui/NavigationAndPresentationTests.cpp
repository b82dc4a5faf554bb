/*
 * Tests the navigation controller, modal presentations and overlay views by driving a Window
 * through a test environment whose clock moves only when `env.advance` is called, so every
 * transition ends at an exact, chosen moment. Each test builds a Fixture: a visible window whose
 * root is a NavigationController over a RecordingScreen "A", and every RecordingScreen writes its
 * lifecycle hooks into one shared journal. `take()` drains that journal, so each check sees only
 * the hooks since the one before it. The frame tests turn on animation frames, step the clock by
 * 1/60 s and compare the window's shown pixels row by row with a reference picture.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "Framework/AnimatedValue.h"
#include "Framework/Background.h"
#include "Framework/FrozenBackdrop.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/ScaleEffect.h"
#include "Framework/Window.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/RecordingScreen.h"
#include "Support/Ui/ScaledChild.h"
#include "Support/Ui/WindowPixels.h"

using namespace vireloom;
using test::RecordingScreen;
using test::TallSheet;
using test::firstRowApart;
using test::shownPixels;
using test::under;
using Journal = std::vector<std::string>;

namespace {

// Members are built in declaration order, so `env` exists before `window`, and `home` exists
// before `nav` takes it as its root; reordering them would hand `nav` an empty pointer.
struct Fixture {
    test::TestEnvironment env;
    // Shared so that screens made later with `f.journal` append to the same list as "A".
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Window window;
    std::shared_ptr<RecordingScreen> home = RecordingScreen::make("A", journal);
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(home);

    Fixture() {
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // Drops the hooks from showing the root, so every test starts from an empty journal.
        journal->clear();
    }
    // Returns a copy and then clears, so two calls in a row see disjoint runs of hooks.
    Journal take() {
        Journal out = *journal;
        journal->clear();
        return out;
    }
    // Takes the last entry of `presentations()` as the top layer; null when nothing is presented.
    PresentationContainer* topLayer() const {
        auto layers = window.presentations();
        return layers.empty() ? nullptr : layers.back();
    }
};

}  // namespace

TEST(Navigation, PushAndPopCallHooksOnceInOrderAndSettingTheStackLeavesExactlyIt) {
    Fixture f;
    auto b = RecordingScreen::make("B", f.journal);
    f.nav->pushViewController(b, true);
    // An animated push runs the load and will-hooks at once; the did-hooks wait for the
    // transition's end.
    EXPECT_EQ(f.take(), (Journal{"B load", "A willDisappear", "B willAppear"}));
    EXPECT_EQ(b->navigationController(), f.nav.get());
    // One hundredth of a second short of the push duration nothing more runs; the final 0.01 s
    // reaches the end exactly.
    f.env.advance(TransitionDurations::push - 0.01);
    EXPECT_TRUE(f.take().empty());
    f.env.advance(0.01);
    EXPECT_EQ(f.take(), (Journal{"A didDisappear", "B didAppear"}));

    auto popped = f.nav->popViewController(true);
    EXPECT_EQ(popped, b);
    f.env.advance(TransitionDurations::push);
    // The pop runs both will-hooks first and both did-hooks after the transition, and it detaches
    // B from the controller.
    EXPECT_EQ(f.take(), (Journal{"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    // With only the root left, popping returns null and leaves the stack as it is.
    EXPECT_EQ(f.nav->popViewController(true), nullptr) << "the root stays";

    // A push during a running push finishes the first at once.
    auto c = RecordingScreen::make("C", f.journal);
    // B is pushed again; it loaded before, so no "B load" follows. The journal shows B's push
    // finishing (A and B did-hooks) before "C load", so the second push completes the first at
    // once.
    f.nav->pushViewController(b, true);
    f.nav->pushViewController(c, true);
    f.env.advance(1);
    EXPECT_EQ(f.take(), (Journal{"A willDisappear", "B willAppear", "A didDisappear", "B didAppear", "C load",
                                 "B willDisappear", "C willAppear", "B didDisappear", "C didAppear"}));

    auto h = RecordingScreen::make("H", f.journal);
    // Not animated, so all hooks of the swap run without advancing the clock, and the stack
    // becomes exactly `{h}`.
    f.nav->setViewControllers({h}, false);
    ASSERT_EQ(f.nav->viewControllers().size(), 1u);
    EXPECT_EQ(f.nav->topViewController(), h.get());
    EXPECT_EQ(f.take(), (Journal{"H load", "C willDisappear", "H willAppear", "C didDisappear", "H didAppear"}));
    EXPECT_EQ(c->parentViewController(), nullptr);
    EXPECT_TRUE(h->view()->isVisible());
    EXPECT_FALSE(c->view()->isVisible());
}

TEST(Presentation, OnlyFullScreenCallsThePresentersHooksAndEveryCompletionRunsOnceOnTime) {
    struct Case {
        ModalPresentationStyle style;
        ModalTransitionStyle transition;
        double seconds;
    };
    // Each style is paired with the time its transition takes; the checks below step to 0.01 s
    // before that time and then onto it.
    const Case cases[] = {
        {ModalPresentationStyle::fullScreen, ModalTransitionStyle::coverVertical, TransitionDurations::present},
        {ModalPresentationStyle::overFullScreen, ModalTransitionStyle::coverVertical, TransitionDurations::present},
        {ModalPresentationStyle::custom, ModalTransitionStyle::crossDissolve, TransitionDurations::crossDissolve},
        {ModalPresentationStyle::pageSheet, ModalTransitionStyle::coverVertical, TransitionDurations::present},
        {ModalPresentationStyle::formSheet, ModalTransitionStyle::coverVertical, TransitionDurations::present},
        {ModalPresentationStyle::bottomSheet, ModalTransitionStyle::coverVertical, BottomSheetOptions{}.transitionDuration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        Fixture f;
        auto m = RecordingScreen::make("M", f.journal);
        m->setModalPresentationStyle(c.style);
        m->setModalTransitionStyle(c.transition);
        int presented = 0, dismissed = 0;
        // Presented from A, but the presentation belongs to the navigation controller: A reports
        // it through `nav`, and `nav` is the presenting side.
        f.home->present(m, true, [&] { ++presented; });
        EXPECT_EQ(f.home->presentedViewController(), m.get()) << "presenting goes through the navigation controller";
        EXPECT_EQ(f.nav->presentedViewController(), m.get());
        EXPECT_EQ(m->presentingViewController(), f.nav.get());
        EXPECT_TRUE(m->isBeingPresented());
        f.env.advance(c.seconds - 0.01);
        EXPECT_EQ(presented, 0);
        f.env.advance(0.01);
        EXPECT_EQ(presented, 1);
        // Only full screen sends A its disappear and appear hooks and hides A's view meanwhile;
        // every other style keeps A showing and silent.
        const bool full = c.style == ModalPresentationStyle::fullScreen;
        Journal expectIn = full ? Journal{"M load", "A willDisappear", "M willAppear", "A didDisappear", "M didAppear"}
                                : Journal{"M load", "M willAppear", "M didAppear"};
        EXPECT_EQ(f.take(), expectIn);
        EXPECT_EQ(f.home->view()->isVisible(), !full) << "the presenter stays visible except under full screen";

        m->dismiss(true, [&] { ++dismissed; });
        EXPECT_EQ(f.home->presentedViewController(), nullptr);
        f.env.advance(c.seconds - 0.01);
        EXPECT_EQ(dismissed, 0);
        f.env.advance(0.01);
        EXPECT_EQ(dismissed, 1);
        Journal expectOut = full ? Journal{"M willDisappear", "A willAppear", "M didDisappear", "A didAppear"}
                                 : Journal{"M willDisappear", "M didDisappear"};
        EXPECT_EQ(f.take(), expectOut);
        EXPECT_TRUE(f.home->view()->isVisible());
        EXPECT_EQ(m->presentingViewController(), nullptr);
        // After the dismissal ends, the window holds no presentation container.
        EXPECT_TRUE(f.window.presentations().empty());
        // Five more seconds bring no extra call: each completion has run exactly once.
        f.env.advance(5);
        EXPECT_EQ(presented + dismissed, 2);
    }
}

TEST(Presentation, SheetGesturesDismissUnlessTheSheetIsModal) {
    Fixture f;
    // Presents without animation, applies the gesture to the top container and allows a second for
    // any dismissal. A sheet still shown is closed here, so the shared fixture starts each case
    // empty.
    auto dismissedBy = [&](ModalPresentationStyle style, bool modal, auto gesture) {
        auto s = RecordingScreen::make("S", f.journal);
        s->setModalPresentationStyle(style);
        s->setModalInPresentation(modal);
        f.home->present(s, false);
        gesture(*f.topLayer());
        f.env.advance(1);
        const bool gone = f.home->presentedViewController() == nullptr;
        if (!gone) s->dismiss(false);
        return gone;
    };
    auto swipe = [](PresentationContainer& c) { c.swipeDown(); };
    auto tapDim = [](PresentationContainer& c) { c.tapDim(); };
    // Two drag steps, 120 and then 400, before letting go: a long pull.
    auto dragFar = [](PresentationContainer& c) {
        c.dragSheet(120);
        c.dragSheet(400);
        c.endDrag();
    };
    // A single 40-point pull, too short to close the sheet.
    auto dragLittle = [](PresentationContainer& c) {
        c.dragSheet(40);
        c.endDrag();
    };
    EXPECT_TRUE(dismissedBy(ModalPresentationStyle::pageSheet, false, swipe));
    // `setModalInPresentation(true)` makes the page sheet ignore the swipe.
    EXPECT_FALSE(dismissedBy(ModalPresentationStyle::pageSheet, true, swipe));
    // Tapping the dim closes a bottom sheet but not a page sheet.
    EXPECT_FALSE(dismissedBy(ModalPresentationStyle::pageSheet, false, tapDim));
    EXPECT_TRUE(dismissedBy(ModalPresentationStyle::bottomSheet, false, tapDim));
    EXPECT_TRUE(dismissedBy(ModalPresentationStyle::bottomSheet, false, dragFar));
    EXPECT_FALSE(dismissedBy(ModalPresentationStyle::bottomSheet, false, dragLittle));
    // A full-screen screen ignores the swipe.
    EXPECT_FALSE(dismissedBy(ModalPresentationStyle::fullScreen, false, swipe));
}

TEST(Presentation, BottomSheetSitsAtItsHeightOverTheDimAndClosesOnRealMouseGestures) {
    Fixture f;
    for (bool useTap : {false, true}) {
        auto s = std::make_shared<TallSheet>("S", f.journal, QColor("#cde"));
        s->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
        f.home->present(s, true);
        f.env.advance(1);
        auto* layer = f.topLayer();
        ASSERT_NE(layer, nullptr);
        // The window is 852 points tall and the sheet 650, so the sheet's top sits at 852 - 650 =
        // 202.
        EXPECT_EQ(layer->sheet()->geometry(), QRect(0, 852 - 650, 393, 650));
        EXPECT_NEAR(layer->dimAlpha(), 0.7, 0.01);
        // Like the window system: events go to the widget under the press, which keeps them.
        auto* target = f.window.childAt(useTap ? QPoint(200, 100) : QPoint(200, 400));
        ASSERT_NE(target, nullptr);
        // QTest places events in the target's own coordinates, so window points are mapped into it
        // first.
        auto at = [&](int y) { return target->mapFrom(&f.window, QPoint(200, y)); };
        if (useTap) {
            QTest::mouseClick(target, Qt::LeftButton, {}, at(100));
        } else {
            QTest::mousePress(target, Qt::LeftButton, {}, at(400));
            // Moves at 420, 460, ..., 700: eight steps and a 300-point pull in all, so the sheet
            // must have gone past 202 + 200.
            for (int y = 420; y <= 700; y += 40) QTest::mouseMove(target, at(y));
            EXPECT_GT(layer->sheet()->y(), 852 - 650 + 200) << "the sheet follows the finger";
            QTest::mouseRelease(target, Qt::LeftButton, {}, at(700));
        }
        // The release or tap starts the dismissal at once; the second that follows finishes it.
        EXPECT_TRUE(s->isBeingDismissed());
        f.env.advance(1);
        EXPECT_EQ(f.home->presentedViewController(), nullptr);
        EXPECT_TRUE(f.window.presentations().empty());
    }
}

TEST(Presentation, WhileASheetSlidesItsDimShowsWhatLiesBelowAsItIs) {
    Fixture f;
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        auto* patch = new QWidget(f.home->view());
        fillBackground(patch, colours[i]);
        // Patches at x 20, 100, 180, 260 and y 40, 220, 400, 580, so a dim showing them shifted or
        // scaled would differ from the live screen.
        patch->setGeometry(20 + i * 80, 40 + i * 180, 70, 150);
        patch->show();
    }
    // A static switch: animations now step frame by frame. It is turned off again at the end so
    // that later tests are not affected.
    AnimatedValue::setFramesEnabled(true);
    auto s = std::make_shared<TallSheet>("S", f.journal, QColor("#cde"));
    s->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
    f.home->present(s, true);
    f.env.advance(0.2);
    QWidget* dim = f.topLayer()->dimView();
    // A fifth of a second into the slide, the dim shows a frozen picture of what lies below.
    ASSERT_TRUE(FrozenBackdrop::isFrozen(dim));
    const QImage shown = f.window.grab().toImage();
    // Thawing makes the dim paint live; the grab must be identical to the frozen one.
    FrozenBackdrop::thaw(dim);
    EXPECT_EQ(shown, f.window.grab().toImage()) << "the picture under the dim is what lies there";
    // Frozen again, so the rest of the slide runs in the state the animation left it in.
    FrozenBackdrop::freeze(dim);
    f.env.advance(1);
    EXPECT_FALSE(FrozenBackdrop::isFrozen(dim)) << "at rest the dim is live";
    AnimatedValue::setFramesEnabled(false);
}

// Frame by frame, while a sheet slides in and while it is pulled down and let go, the rows above it show
// the screen behind as it was, dimmed, in its place: at one device pixel to a point and, in a child
// process each, at 1.5 and 2.
TEST(Presentation, FramesOfASheetShowTheScreenBehindInItsPlaceAtEveryScale) {
    // As the comment above says, the test also runs at scales of 1.5 and 2, each in a child
    // process.
    test::expectPassesAtLargerScales();
    Fixture f;
    // Converts points to device-pixel rows for the row ranges below.
    const double ratio = f.window.devicePixelRatioF();
    // The screen behind fills the window below the status bar (its layer takes the card's shape), with
    // marks whose rows differ.
    auto behind = RecordingScreen::make("B", f.journal, QColor("#eed"));
    // Over full screen keeps A shown under B; B's layer starts below the status bar (the assertion
    // below checks this).
    behind->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    f.home->present(behind, true);
    f.env.advance(1);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        auto* patch = new QWidget(behind->view());
        fillBackground(patch, colours[i]);
        // Rows 10–40, 60–110, 110–180 and 160–250 in B's view: each band of rows has its own mix
        // of colours, so a picture moved up or down cannot match.
        patch->setGeometry(20 + i * 80, 10 + i * 50, 70, 30 + i * 20);
        patch->show();
    }
    ASSERT_GT(behind->view()->mapTo(&f.window, QPoint()).y(), 0);
    // The window system shows the window (it has pixels) before they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // The reference: the screen behind, taken before the sheet exists.
    const QImage before = shownPixels(f.window);
    ASSERT_FALSE(before.isNull());
    AnimatedValue::setFramesEnabled(true);
    auto s = std::make_shared<TallSheet>("S", f.journal, QColor("#cde"));
    s->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
    behind->present(s, true);
    PresentationContainer* layer = f.topLayer();
    ASSERT_EQ(layer->screen(), s.get());
    int frames = 0;
    const auto expectBehindInPlace = [&](const char* when) {
        const QImage shown = shownPixels(f.window);
        ASSERT_EQ(shown.size(), before.size());
        // Floors the sheet's top to whole device pixels, so only rows fully above the sheet are
        // checked; at a ratio of 1.5, a top at 202 gives row 303.
        const int rows = static_cast<int>(std::floor(layer->sheet()->geometry().top() * ratio));
        // The dim's colour is read from its palette and laid over the reference picture to build
        // the expected image.
        const QColor dim = layer->dimView()->palette().color(QPalette::Window);
        // The status bar takes the colour of the screen on top (the sheet's): the rows below it.
        const int bar = static_cast<int>(std::ceil(f.window.safeAreaRect().top() * ratio));
        EXPECT_EQ(firstRowApart(shown, under(before, dim), rows, bar), -1)
            << when << ", frame " << frames << ", the sheet's top at " << layer->sheet()->y();
        ++frames;
    };
    // Thirty 1/60 s frames cover half a second of the slide; the loop stops at the first failure
    // to keep the output short.
    for (int i = 0; i < 30 && !::testing::Test::HasFailure(); ++i) {
        f.env.advance(1.0 / 60);
        expectBehindInPlace("sliding in");
    }
    f.env.advance(1);
    expectBehindInPlace("at rest");
    // A held pull, as a hand does it.
    auto* target = f.window.childAt(QPoint(200, 400));
    ASSERT_NE(target, nullptr);
    const auto at = [&](int y) { return target->mapFrom(&f.window, QPoint(200, y)); };
    // A press inside the sheet, then a pull from 400 to 520 in 10-point steps with a check after
    // each move, then the release, and twenty frames after it.
    QTest::mousePress(target, Qt::LeftButton, {}, at(400));
    for (int y = 410; y <= 520 && !::testing::Test::HasFailure(); y += 10) {
        QTest::mouseMove(target, at(y));
        expectBehindInPlace("pulled");
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, at(520));
    for (int i = 0; i < 20 && !::testing::Test::HasFailure(); ++i) {
        f.env.advance(1.0 / 60);
        expectBehindInPlace("let go");
    }
    AnimatedValue::setFramesEnabled(false);
}

// A card springs in over a dim in the very event that changed what lies below it (as an error's card
// comes with the end of what failed): frame by frame, the rows beside the card show what lies below as it
// is now, dimmed, at 1, 1.5 and 2 device pixels to a point.
TEST(Presentation, FramesOfASpringingCardShowWhatItsEventChangedBelow) {
    test::expectPassesAtLargerScales();
    Fixture f;
    const double ratio = f.window.devicePixelRatioF();
    QWidget* screen = f.home->view();
    auto* top = new QWidget(screen);
    auto* bottom = new QWidget(screen);
    fillBackground(top, Qt::red);
    fillBackground(bottom, Qt::blue);
    top->setGeometry(20, 40, 300, 120);
    bottom->setGeometry(60, 600, 300, 150);
    top->show();
    bottom->show();
    // The popup: a layer over the screen with its dim and a card, as the app's cards are made.
    auto* popup = new QWidget(screen);
    // Registers the popup with FrozenBackdrop, as the app's card layers are; the last check
    // expects it unfrozen at rest.
    FrozenBackdrop::watch(popup);
    auto* dim = new QWidget(popup);
    // A dim of black at alpha 150; the expected picture uses the same colour.
    fillBackground(dim, QColor(0, 0, 0, 150));
    auto* card = new QWidget(popup);
    fillBackground(card, QColor("#fed"));
    popup->setGeometry(screen->rect());
    dim->setGeometry(popup->rect());
    card->setGeometry(40, 300, 313, 200);
    // Hidden until the event that changes the colours beneath it.
    popup->hide();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    const auto recolour = [&](const QColor& a, const QColor& b) {
        fillBackground(top, a);
        fillBackground(bottom, b);
    };
    // Renders the new colours to take the reference, then renders the old ones again, so the
    // window shows the state before the event.
    recolour(Qt::darkGreen, Qt::yellow);
    const QImage after = shownPixels(f.window);
    recolour(Qt::red, Qt::blue);
    shownPixels(f.window);

    AnimatedValue::setFramesEnabled(true);
    // The recolouring, the popup's showing and the card's start all happen in one step, as they
    // would in one event.
    recolour(Qt::darkGreen, Qt::yellow);
    popup->show();
    popup->raise();
    ScaleEffect::animateIn(card, 0.8, 0.6, AnimationCurve::spring);
    // The card at its largest, with the spring's overshoot, and the status bar's rows (the top screen's
    // colour) are left out.
    const QRect cardArea = card->geometry().translated(card->parentWidget()->mapTo(&f.window, QPoint()));
    // A tenth of the card's height is added above and below for the spring's overshoot; for the
    // 200-point card that is 20 points, so a top at 300 at a ratio of 2 gives row 560.
    const int cardTop = static_cast<int>(std::floor((cardArea.top() - cardArea.height() * 0.1) * ratio));
    const int cardBottom = static_cast<int>(std::ceil((cardArea.bottom() + 1 + cardArea.height() * 0.1) * ratio));
    const int bar = static_cast<int>(std::ceil(f.window.safeAreaRect().top() * ratio));
    // Every frame must match the new colours under the dim, never the old ones.
    const QImage expected = under(after, QColor(0, 0, 0, 150));
    for (int frame = 0; frame < 45 && !::testing::Test::HasFailure(); ++frame) {
        const QImage shown = shownPixels(f.window);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(firstRowApart(shown, expected, cardTop, bar), -1) << "above the card, frame " << frame;
        // The second range runs from below the card to the image's last row.
        EXPECT_EQ(firstRowApart(shown, expected, shown.height(), cardBottom), -1) << "below the card, frame " << frame;
        f.env.advance(1.0 / 60);
    }
    // After 45 frames, three quarters of a second, the popup paints live again.
    EXPECT_FALSE(FrozenBackdrop::isFrozen(popup)) << "at rest the layer is live";
    AnimatedValue::setFramesEnabled(false);
}

// Frame by frame, while a screen covering the window slides down and away, the rows above it show what
// lies under it (the screen that presented it), never what the sliding screen showed there before: also
// once a screen presented full screen (its presenter hidden under it meanwhile) goes, at 1, 1.5 and 2.
TEST(Presentation, FramesOfAScreenSlidingAwayLeaveNothingOfItBehind) {
    test::expectPassesAtLargerScales();
    Fixture f;
    const double ratio = f.window.devicePixelRatioF();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // The presenter's picture with nothing presented; both styles must uncover exactly this.
    const QImage presenter = shownPixels(f.window);
    const int bar = static_cast<int>(std::ceil(f.window.safeAreaRect().top() * ratio));
    // Over full screen keeps A shown; full screen hides A until the dismissal, so A must be shown
    // again right from the first frame.
    for (auto style : {ModalPresentationStyle::overFullScreen, ModalPresentationStyle::fullScreen}) {
        SCOPED_TRACE(static_cast<int>(style));
        // A header whose colour is nowhere under it.
        auto cover = RecordingScreen::make("C", f.journal, QColor("#345"));
        cover->setModalPresentationStyle(style);
        // A red 60-point header at the cover's top; any red left above the sliding screen would be
        // a row apart from the reference.
        auto* header = new QWidget(cover->view());
        fillBackground(header, Qt::red);
        header->setGeometry(0, 0, 393, 60);
        f.home->present(cover, true);
        f.env.advance(1);
        // Renders the settled cover before frames are turned on.
        shownPixels(f.window);
        AnimatedValue::setFramesEnabled(true);
        cover->dismiss(true);
        PresentationContainer* layer = f.topLayer();
        ASSERT_NE(layer, nullptr);
        // The loop ends when the container has gone, and it checks again after each step, so
        // `layer` is not read once the window has dropped it.
        for (int frame = 0; frame < 40 && !f.window.presentations().empty() && !::testing::Test::HasFailure(); ++frame) {
            f.env.advance(1.0 / 60);
            if (f.window.presentations().empty()) break;
            const QImage shown = shownPixels(f.window);
            // The sliding screen's top in device pixels, floored; rows from the status bar down to
            // it must match the presenter.
            const int top = static_cast<int>(std::floor(layer->sheet()->mapTo(&f.window, QPoint()).y() * ratio));
            EXPECT_EQ(firstRowApart(shown, presenter, top, bar), -1) << "frame " << frame << ", the screen's top at " << top;
        }
        AnimatedValue::setFramesEnabled(false);
        f.env.advance(1);
        EXPECT_TRUE(f.window.presentations().empty());
    }
}

TEST(Presentation, AScreenPresentedWhileASheetClosesEndsOnTop) {
    // The next screen is presented either right after the closing starts or from the dismissal's
    // completion; both ways must end the same.
    for (bool fromCompletion : {false, true}) {
        SCOPED_TRACE(fromCompletion);
        Fixture f;
        auto sheet = RecordingScreen::make("S", f.journal);
        sheet->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
        f.home->present(sheet, true);
        f.env.advance(1);
        auto next = RecordingScreen::make("N", f.journal, Qt::yellow);
        next->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
        int presented = 0;
        auto presentNext = [&] { f.home->present(next, true, [&] { ++presented; }); };
        // An empty function when the completion does nothing.
        sheet->dismiss(true, fromCompletion ? std::function<void()>(presentNext) : std::function<void()>());
        if (!fromCompletion) presentNext();
        f.env.advance(2);
        EXPECT_EQ(presented, 1);
        EXPECT_EQ(f.home->presentedViewController(), next.get());
        // After two seconds only the full-screen N remains: one container, N on top and A hidden
        // under it.
        EXPECT_EQ(f.window.topMostViewController(), next.get());
        ASSERT_EQ(f.window.presentations().size(), 1u);
        EXPECT_EQ(f.topLayer()->screen(), next.get());
        EXPECT_TRUE(next->isVisible());
        EXPECT_FALSE(f.home->isVisible());
    }
}

TEST(Presentation, AClickBesideAFullScreenCardReachesNothingUnderIt) {
    Fixture f;
    // What the screen underneath shows in the status bar's rows (a screen that covers them).
    auto* under = new QPushButton(&f.window);
    under->setGeometry(0, 0, f.window.width(), f.window.safeAreaRect().top());
    under->show();
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
    auto next = RecordingScreen::make("N", f.journal, Qt::yellow);
    next->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    f.home->present(next, true);
    f.env.advance(2);
    // Both checks place y = 2 in the status bar and above the card, beside it.
    ASSERT_GT(f.window.safeAreaRect().top(), 4);
    ASSERT_GT(f.topLayer()->sheet()->geometry().top(), 4) << "the card lies below the status bar";
    test::clickAt(&f.window, QPoint(f.window.width() / 2, 2));
    // The click at y = 2 must not reach the button under the card's layer.
    EXPECT_EQ(clicks, 0);
}

TEST(Presentation, TopMostWalksNavigationAndPresentedScreensAndAChainClosesTogether) {
    Fixture f;
    EXPECT_EQ(f.window.topMostViewController(), f.home.get());
    // With a null start, `topMost` returns null.
    EXPECT_EQ(ViewController::topMost(nullptr), nullptr);
    auto detail = RecordingScreen::make("D", f.journal);
    auto detailNav = std::make_shared<NavigationController>(detail);
    // Over full screen, so A gets no hooks, and its presenter is `nav`, not A.
    detailNav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    f.home->present(detailNav, false);
    EXPECT_EQ(f.window.topMostViewController(), detail.get());
    EXPECT_EQ(detail->presentingViewController(), f.nav.get());
    auto sheet = RecordingScreen::make("S", f.journal);
    // D presents through its own navigation controller, so `detailNav` holds the sheet and the
    // topmost screen is S.
    detail->present(sheet, false);
    EXPECT_EQ(detailNav->presentedViewController(), sheet.get());
    EXPECT_EQ(f.window.topMostViewController(), sheet.get());
    f.take();
    int done = 0;
    // Dismissing from A closes the whole chain above `nav` in one go: all will-hooks, then all
    // did-hooks, and one completion.
    f.home->dismiss(true, [&] { ++done; });
    f.env.advance(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(f.take(), (Journal{"S willDisappear", "D willDisappear", "S didDisappear", "D didDisappear"}));
    EXPECT_EQ(f.window.topMostViewController(), f.home.get());
    EXPECT_TRUE(f.window.presentations().empty());
}

TEST(Window, OverlayViewsStayAboveNewlyPresentedScreensAndRootCanBeReplaced) {
    Fixture f;
    auto* mini = new QWidget;
    mini->setObjectName("mini");
    f.window.addOverlayView(mini);
    // The mini view spans y 754 to 819 (852 - 33 - 65, 65 tall), so y = 792 falls inside it.
    mini->setGeometry(20, 852 - 33 - 65, 393 - 40, 65);
    auto full = RecordingScreen::make("F", f.journal, Qt::red);
    full->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    f.home->present(full, false);
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(f.window.childAt(QPoint(100, 852 - 60)), mini);
    EXPECT_TRUE(full->view()->isAncestorOf(f.window.childAt(QPoint(100, 300)))) << "the screen covers the rest";
    // A plain window view is covered by what is presented later.
    auto* banner = new QWidget;
    // At this level the banner is above F, which is already presented, but below anything
    // presented later.
    f.window.addOverlayView(banner, Window::OverlayLevel::belowPresentedScreens);
    banner->setGeometry(0, 0, 393, 50);
    EXPECT_EQ(f.window.childAt(QPoint(10, 10)), banner);
    auto sheet = RecordingScreen::make("S", f.journal);
    full->present(sheet, false);
    EXPECT_TRUE(sheet->view()->isAncestorOf(f.window.childAt(QPoint(10, 300))));
    // S, presented after the banner, now covers it; the default-level mini view stays above S.
    EXPECT_NE(f.window.childAt(QPoint(10, 10)), banner);
    EXPECT_EQ(f.window.childAt(QPoint(100, 852 - 60)), mini);
    EXPECT_EQ(Window::keyWindow(), &f.window);
    EXPECT_EQ(f.window.bounds(), QRect(0, 0, 393, 852));

    // Replacing the root closes what the old root showed and swaps the hooks.
    auto newHome = RecordingScreen::make("H", f.journal);
    f.take();
    f.window.setRootViewController(newHome);
    // The old chain S and F closes without animation, then H loads and appears; A sends no hooks
    // because it had already disappeared.
    EXPECT_EQ(f.take(), (Journal{"S willDisappear", "F willDisappear", "S didDisappear", "F didDisappear", "H load",
                                 "H willAppear", "H didAppear"}))
        << "A already disappeared under the full screen";
    EXPECT_EQ(f.window.rootViewController(), newHome.get());
    EXPECT_TRUE(f.window.presentations().empty());
    // Overlay views survive the root's replacement.
    EXPECT_EQ(f.window.childAt(QPoint(100, 852 - 60)), mini);
    EXPECT_FALSE(f.home->isVisible());
}
