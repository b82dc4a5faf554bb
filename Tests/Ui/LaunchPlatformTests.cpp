/*
 * Checks three desktop adapters under Qt's offscreen platform. ApplicationState should turn window
 * activation, hiding and minimizing into one active or background callback per change.
 * ScreenBrightness clamps a value, registers itself as the global brightness provider and shows a
 * translucent dim overlay over an attached Window. IdleTimer should inhibit the screensaver over
 * D-Bus only when a screensaver service answers. The idle test starts its own session bus and
 * registers a FakeScreenSaver that issues increasing cookies and forgets them on UnInhibit, so the
 * test sees exactly which cookies are held. Each test clears the global state it set before it
 * ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "Desktop/ApplicationState.h"
#include "Desktop/IdleTimer.h"
#include "Desktop/ScreenBrightness.h"
#include "Framework/Window.h"
#include "Support/Ui/PrivateBus.h"

using namespace vireloom;

namespace {

// A screensaver on a private bus that hands out cookies and remembers what is inhibited.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    // Cookies issued and not yet released, in the order they were issued; compared whole against
    // the timer's single cookie.
    QList<uint> inhibited;
    QString lastApplication;

    // Returning false leaves any other interface, member or argument count unanswered by this
    // object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.ScreenSaver") return false;
        const auto args = message.arguments();
        if (message.member() == "Inhibit" && args.size() == 2) {
            lastApplication = args[0].toString();
            // Pre-increment from 40, so the first cookie is 41; the reply carries the same value
            // that was stored.
            inhibited.append(++next_);
            return connection.send(message.createReply(QVariant::fromValue(next_)));
        }
        if (message.member() == "UnInhibit" && args.size() == 1) {
            // A cookie that was never issued removes nothing, but the call is still answered.
            inhibited.removeAll(args[0].toUInt());
            return connection.send(message.createReply());
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    // The cookie counter; each Inhibit bumps it before use, so no cookie is ever 40.
    uint next_ = 40;
};

}  // namespace

// Counts callbacks to prove each state change fires exactly once, even when the same change is
// requested twice.
TEST(ApplicationState, ActivationAndHidingBecomeActiveAndBackgroundOncePerChange) {
    QWidget window;
    ApplicationState state(&window);
    int active = 0, background = 0;
    state.didBecomeActive = [&] { ++active; };
    state.didEnterBackground = [&] { ++background; };

    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(active, 1);
    window.hide();
    // Hiding an already hidden window must not fire didEnterBackground a second time.
    window.hide();
    EXPECT_EQ(background, 1);
    // The offscreen platform activates a window only the first time it is shown: send the rest.
    window.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(active, 2);
    window.showMinimized();
    // Minimizing reaches the state object through the event loop, so the test waits instead of
    // checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return background == 2; }));
    EXPECT_EQ(state.state(), ApplicationState::State::background);
}

TEST(ScreenBrightness, DimsTheWindowByTheValueAndRegistersAsTheProvider) {
    // install both returns the owning pointer and makes the object the global provider; the
    // provider is cleared at the end so no later test reaches a destroyed object.
    auto brightness = ScreenBrightness::install();
    EXPECT_EQ(&brightnessProvider(), brightness.get());
    brightness->setBrightness(0.5f);  // kept until a window is attached
    Window window;
    brightness->attach(&window);
    ASSERT_NE(brightness->dimView(), nullptr);
    EXPECT_EQ(brightness->dimView()->geometry(), window.rect());
    // The overlay's alpha is kMaxDim times the 0.5 brightness of full opacity, rounded: the value
    // set before attach was applied when the window arrived.
    EXPECT_EQ(brightness->dimView()->palette().color(QPalette::Window).alpha(),
              std::lround(ScreenBrightness::kMaxDim * 0.5 * 255));

    struct Case {
        float value;
        float kept;
        bool dimmed;
    };
    // Values above 1 and NaN are kept as 1, negatives as 0. The overlay shows only below full
    // brightness, so 1.0, 1.7 and NaN leave it hidden.
    for (auto c : {Case{1.0f, 1.0f, false}, Case{0.0f, 0.0f, true}, Case{1.7f, 1.0f, false}, Case{-3.0f, 0.0f, true},
                   Case{NAN, 1.0f, false}}) {
        brightness->setBrightness(c.value);
        EXPECT_FLOAT_EQ(screenBrightness(), c.kept) << c.value;
        EXPECT_EQ(brightness->dimView()->isVisibleTo(&window), c.dimmed) << c.value;
    }
    setBrightnessProvider(nullptr);
}

TEST(IdleTimer, HoldsTheFlagWithoutAScreensaverAndInhibitsOneOnTheSessionBus) {
    // A private session bus for this test's process.
    test::PrivateBus bus;
    // Without the daemon binary the test is skipped rather than failed; a daemon that fails to
    // start is a failure, with its log.
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const QString address = bus.address();

    IdleTimer& timer = IdleTimer::shared();
    // Named connections, so the timer and the fake saver are separate clients of the same private
    // bus, and both can be dropped by name at the end.
    timer.setConnection(QDBusConnection::connectToBus(address, "idle-timer"));
    // With no screensaver registered, the flag is still recorded but no cookie is obtained.
    timer.setIdleTimerDisabled(true);  // nobody answers for the screensaver yet
    EXPECT_TRUE(timer.isIdleTimerDisabled());
    EXPECT_FALSE(timer.inhibitCookie());
    timer.setIdleTimerDisabled(false);

    FakeScreenSaver saver;
    auto saverBus = QDBusConnection::connectToBus(address, "screensaver");
    ASSERT_TRUE(saverBus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(saverBus.registerVirtualObject("/org/freedesktop/ScreenSaver", &saver));

    timer.setIdleTimerDisabled(true);
    // Inhibit is answered asynchronously, so the test waits until the timer holds a cookie.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.inhibitCookie().has_value(); }));
    // Exactly one cookie is held, and it is the one the timer kept.
    EXPECT_EQ(saver.inhibited, QList<uint>{*timer.inhibitCookie()});
    EXPECT_EQ(saver.lastApplication, "Vireloom");
    timer.setIdleTimerDisabled(false);
    // Turning the flag off sends UnInhibit with the kept cookie, which empties the saver's list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.inhibited.isEmpty(); }));
    EXPECT_FALSE(timer.isIdleTimerDisabled());

    // Dropping both named connections keeps them from outliving this test's private bus.
    QDBusConnection::disconnectFromBus("screensaver");
    QDBusConnection::disconnectFromBus("idle-timer");
}

