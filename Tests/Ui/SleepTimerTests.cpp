/*
 * Tests the sleep timer views against the shared countdown. It covers the clock and the time row
 * counting a duration down, the end of the countdown stopping the mixer's noises, and the time
 * popup. That popup's hour and minute columns open on the current duration and report the chosen
 * one to their delegate when the popup closes. Each test builds a Fixture, which sets the shared
 * countdown to 1800 s and shows a recording screen in a window; on leaving, it clears the
 * countdown's callbacks and stops every noise, so that no test leaks state into the next. Time
 * passes only through env.advance, so ticks, animations and presentations run at the test's pace.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/Window.h"
#include "Services/CountdownManager.h"
#include "Services/MultiAudioService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RecordingScreen.h"
#include "Views/Audio/ClockView.h"
#include "Views/Audio/PickView.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/TimePopup.h"
#include "Views/Audio/TimerPopupDelegate.h"

using namespace vireloom;

namespace {

// Keeps every time the popup reports, in order, so a test reads the latest choice with
// chosen.back().
struct Chooser : TimerPopupDelegate {
    std::vector<double> chosen;
    void didChooseTime(double seconds) override { chosen.push_back(seconds); }
};

// The values of a picker column (its empty end rows left out).
QStringList rows(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->text().isEmpty()) out << list->item(i)->text();
    return out;
}

// The text in the middle band of a picker column, as a person reads it.
QString middleBand(PickView* column) {
    QListWidget* list = column->pickerView();
    // The probe is the list's horizontal middle and the column's vertical middle, both in column
    // coordinates, then mapped into the list's viewport, which is where indexAt expects its point.
    const QPoint band = list->viewport()->mapFrom(column, QPoint(list->mapTo(column, QPoint(0, 0)).x() + list->width() / 2,
                                                                  column->height() / 2));
    const QModelIndex index = list->indexAt(band);
    // A point between rows or off the list gives an invalid index, read as an empty string, so a
    // misplaced column fails the comparison instead of failing on a null item.
    return index.isValid() ? index.data().toString() : QString();
}

// The middle of a column's band (where its numbers are centred), in the window.
QPoint bandPoint(PickView* column, QWidget* window) { return column->mapTo(window, QPoint(40, column->height() / 2)); }

// How many of a column's rows are drawn marked, as a person sees them: the row's fill beside the
// number differs from the card's.
int markedRows(PickView* column, QWidget* window) {
    // One grab serves all rows, so every row is judged on the same frame.
    const QImage shot = window->grab().toImage();
    const QColor card(0xFC, 0xF9, 0xED);
    QListWidget* list = column->pickerView();
    int marked = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect row = list->visualItemRect(list->item(i));
        // 10 points into the column, clear of the number, halfway down the row.
        const QPoint probe = list->viewport()->mapTo(window, QPoint(60 + 10, row.center().y()));
        // Rows scrolled outside the column's rectangle are skipped: only rows a person could see
        // are counted.
        if (!column->rect().contains(column->mapFrom(window, probe))) continue;
        const QColor seen = shot.pixelColor(probe);
        // A row counts as marked when the summed channel differences from the card colour exceed
        // 12, which lets small rendering differences pass. For example, a pixel 5 off in each
        // channel sums to 15 and counts.
        if (std::abs(seen.red() - card.red()) + std::abs(seen.green() - card.green()) + std::abs(seen.blue() - card.blue()) > 12)
            ++marked;
    }
    return marked;
}

// Picks a value as a click does: it needs exactly one row with that text, scrolls that row into
// view so its rectangle lies in the viewport, then clicks the row's centre.
void pick(QListWidget* list, const QString& value) {
    const auto items = list->findItems(value, Qt::MatchExactly);
    // An ASSERT in a void helper ends only this helper, not the test; the failure is still
    // recorded with the value printed.
    ASSERT_EQ(items.size(), 1) << value.toStdString();
    list->scrollToItem(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
}

// Members are built in declaration order, so the screen width and the environment are set up
// before the window and the screen, and are torn down after them.
struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<test::RecordingScreen> music =
        test::RecordingScreen::make("music", std::make_shared<std::vector<std::string>>(), colorCream());
    Fixture() {
        // The countdown is shared by all tests, so each fixture starts it at 1800 s, which the
        // views show as 0:30:00.
        CountdownManager::shared().setCountdownTime(1800);
        window.setRootViewController(music);
        window.makeKeyAndVisible();
    }
    ~Fixture() {
        // A clock installs its own tick and finish handlers on the shared countdown; clearing them
        // keeps a later test from calling into a destroyed clock.
        CountdownManager::shared().onTick = nullptr;
        CountdownManager::shared().onFinish = nullptr;
        CountdownManager::shared().setCountdownTime(1800);
        MultiAudioService::shared().stopAllNoises();
    }
    std::shared_ptr<TimePopup> openPopup(const std::shared_ptr<Chooser>& chooser) {
        // Presents a new popup anchored to sourceRect with the given delegate, then waits half a
        // second so the presentation has finished before the test reads it.
        auto popup = TimePopup::make();
        // The card is placed from this rectangle: its right edge lands 5 left of the rectangle's
        // right edge (250 + 120 − 5 = 365).
        popup->sourceRect = QRect(250, 400, 120, 40);
        popup->delegate = chooser;
        music->present(popup, false);
        env.advance(0.5);
        return popup;
    }
};

}  // namespace

TEST(SleepTimer, TheClockCountsAMinuteDownAndTheEndStopsTheNoises) {
    Fixture f;
    ClockView clock(f.music->view());
    clock.setGeometry(46, 120, 300, 300);
    SelectTimeView row(f.music->view());
    row.setGeometry(20, 460, 353, 60);
    clock.show();
    row.show();
    // A fresh clock shows the fixture's 1800 s as h:mm:ss, with a full ring.
    EXPECT_EQ(clock.timeLabel()->text(), "0:30:00");
    EXPECT_EQ(clock.progressStrokeEnd(), 1.0);
    // The row's button pads its title with two spaces on each side.
    EXPECT_EQ(row.selectButton()->text(), "  0:30:00  ");
    test::saveGalleryShot(&f.window, "SleepTimer-clock", colorCream());

    int finished = 0;
    clock.finishCountingAction = [&] { ++finished; };
    auto& countdown = CountdownManager::shared();
    // The countdown, the clock and the row are each set to 60 s, because each holds its own copy
    // of the duration.
    countdown.setCountdownTime(60);
    clock.updateClock(60, 60);
    row.setTimeTitle(60);
    EXPECT_EQ(row.selectButton()->text(), "  0:01:00  ");
    MultiAudioService::shared().playNoises({NoiseModel{"rain", "ic_rain", "Rain", "rain", 0.5f}}, true);
    countdown.startCountdown();
    f.env.advance(30);
    EXPECT_EQ(clock.timeLabel()->text(), "0:00:30");
    // The ring's end is remaining over total: after 30 of 60 seconds it is 30 / 60 = 0.5.
    EXPECT_DOUBLE_EQ(clock.progressStrokeEnd(), 0.5);
    test::saveGalleryShot(&f.window, "SleepTimer-halfway", colorCream());
    f.env.advance(30);
    EXPECT_EQ(clock.timeLabel()->text(), "0:00:00");
    EXPECT_EQ(clock.progressStrokeEnd(), 0.0);
    // At zero the finish action has not run yet: it and the stopping of the noises come one tick
    // later, at 61 s.
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(MultiAudioService::shared().players.empty());
    f.env.advance(1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(MultiAudioService::shared().players.empty());

    // The clock made last takes the ticks.
    ClockView second;
    // A clock made after the countdown has ended reads zero.
    EXPECT_EQ(second.timeLabel()->text(), "0:00:00");
    countdown.setCountdownTime(10);
    countdown.startCountdown();
    f.env.advance(1);
    // Ten seconds are started and one passes: the newest clock shows 9 s while the first stays at
    // zero, so only the newest clock receives ticks.
    EXPECT_EQ(second.timeLabel()->text(), "0:00:09");
    EXPECT_EQ(clock.timeLabel()->text(), "0:00:00");
}

TEST(SleepTimer, ThePopupPreselectsTheDurationAndClosingAppliesTheChoice) {
    Fixture f;
    auto chooser = std::make_shared<Chooser>();
    struct Case {
        double total;
        int hours, minutes;
    };
    // Each case maps a countdown time to the preselected hour and minute: 5400 s gives 1 h 30,
    // 39300 s gives 10 h 55, and 0 falls back to 0 h 30.
    for (const Case& c : {Case{5400, 1, 30}, Case{1800, 0, 30}, Case{0, 0, 30}, Case{39300, 10, 55}}) {
        SCOPED_TRACE(c.total);
        CountdownManager::shared().setCountdownTime(c.total);
        auto popup = f.openPopup(chooser);
        EXPECT_EQ(popup->hourPickView()->selectedValue(), c.hours);
        EXPECT_EQ(popup->minPickView()->selectedValue(), c.minutes);
        // The chosen values sit in the middle band, the first and the last too.
        EXPECT_EQ(middleBand(popup->hourPickView()), QString::asprintf("%02d", c.hours));
        EXPECT_EQ(middleBand(popup->minPickView()), QString::asprintf("%02d", c.minutes));
        EXPECT_EQ(popup->frameView()->size(), QSize(250, 292));
        // The button behind the card closes the popup, and the close reports the values the
        // columns show.
        popup->opaticyButton()->click();
        f.env.advance(0.5);
        EXPECT_FALSE(f.music->presentedViewController());
        // The report is hours × 3600 + minutes × 60 seconds; for example, 1 h 30 gives 5400.
        EXPECT_EQ(chooser->chosen.back(), c.hours * 3600 + c.minutes * 60);
    }

    CountdownManager::shared().setCountdownTime(1800);
    auto popup = f.openPopup(chooser);
    // Minutes go in steps of 5; hours run from 0 to 10.
    EXPECT_EQ(rows(popup->minPickView()->pickerView()),
              QStringList({"00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
    EXPECT_EQ(rows(popup->hourPickView()->pickerView()).join(","), "00,01,02,03,04,05,06,07,08,09,10");
    // The card is 250 wide and its right edge sits 5 left of sourceRect's right edge (370), so x
    // is 115. Its top is 5 below the rectangle's bottom (400 + 40 + 5 = 445).
    EXPECT_EQ(popup->containerView()->geometry(), QRect(370 - 5 - 250, 445, 250, 292));
    pick(popup->hourPickView()->pickerView(), "02");
    pick(popup->minPickView()->pickerView(), "15");
    EXPECT_EQ(middleBand(popup->hourPickView()), "02");
    EXPECT_EQ(middleBand(popup->minPickView()), "15");
    test::saveGalleryShot(&f.window, "SleepTimer-popup", colorCream());
    popup->opaticyButton()->click();
    f.env.advance(0.5);
    EXPECT_EQ(chooser->chosen.back(), 2 * 3600 + 15 * 60);
}

TEST(SleepTimer, TheValueInTheBandIsTheChoiceHoweverItGotThere) {
    // The popup opens on 0 hours 30 minutes each time.
    struct Case {
        const char* how;
        std::function<void(QWidget* window, PickView* hours, PickView* minutes)> act;
        int hours, minutes;
    };
    // A positive count wheels down and a negative count wheels up. Each notch is one 120-unit
    // step, with the angle's sign opposite to the direction.
    const auto wheel = [](QWidget* window, PickView* column, int notches) {
        for (int i = 0; i < std::abs(notches); ++i)
            test::wheelAt(window, bandPoint(column, window), QPoint(0, notches > 0 ? -120 : 120));
    };
    // Rows are 40 points apart: a drag of 80 moves two rows (30 to 40), and a click 40 below the
    // band picks the next row (35). Wheeling or dragging past either end stops at 00 or 10. A
    // click 80 above the first hour lands on a padding row and changes nothing.
    const Case cases[] = {
        {"a wheel notch down on the minutes", [&](QWidget* w, PickView*, PickView* m) { wheel(w, m, 1); }, 0, 35},
        {"wheeling the minutes up past the top", [&](QWidget* w, PickView*, PickView* m) { wheel(w, m, -9); }, 0, 0},
        {"wheeling the hours down past the bottom", [&](QWidget* w, PickView* h, PickView*) { wheel(w, h, 14); }, 10, 30},
        {"dragging the minutes up by two rows",
         [](QWidget* w, PickView*, PickView* m) { test::dragAt(w, bandPoint(m, w), bandPoint(m, w) - QPoint(0, 80)); }, 0, 40},
        {"dragging the hours down far past the top",
         [](QWidget* w, PickView* h, PickView*) { test::dragAt(w, bandPoint(h, w) - QPoint(0, 100), bandPoint(h, w) + QPoint(0, 140)); },
         0, 30},
        {"clicking the row below the band", [](QWidget* w, PickView*, PickView* m) { test::clickAt(w, bandPoint(m, w) + QPoint(0, 40)); }, 0, 35},
        {"clicking an empty row above the first hour",
         [](QWidget* w, PickView* h, PickView*) { test::clickAt(w, bandPoint(h, w) - QPoint(0, 80)); }, 0, 30},
        {"the arrow keys after a click on the band",
         [](QWidget* w, PickView*, PickView* m) {
             test::clickAt(w, bandPoint(m, w));
             QTest::keyClick(m->pickerView(), Qt::Key_Down);
             QTest::keyClick(m->pickerView(), Qt::Key_Down);
             QTest::keyClick(m->pickerView(), Qt::Key_Up);
         },
         0, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new fixture for each case, so every case starts from a popup opened on 0 h 30.
        Fixture f;
        auto chooser = std::make_shared<Chooser>();
        auto popup = f.openPopup(chooser);
        PickView* hours = popup->hourPickView();
        PickView* minutes = popup->minPickView();
        c.act(&f.window, hours, minutes);
        // A tenth of a second lets any movement the input started finish before the bands are
        // read.
        f.env.advance(0.1);
        EXPECT_EQ(middleBand(hours), QString::asprintf("%02d", c.hours));
        EXPECT_EQ(middleBand(minutes), QString::asprintf("%02d", c.minutes));
        // Exactly one marked row per column: the highlight followed the value and was not left
        // behind on the old row.
        EXPECT_EQ(markedRows(hours, &f.window), 1);
        EXPECT_EQ(markedRows(minutes, &f.window), 1);
        if (std::string(c.how) == "wheeling the minutes up past the top") test::saveGalleryShot(&f.window, "SleepTimer-popup-after-wheel", colorCream());
        // A click beside the card closes the popup with what the bands show.
        test::clickAt(&f.window, QPoint(20, 60));
        f.env.advance(0.5);
        // This stops the case if the close reported nothing, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(chooser->chosen.empty());
        EXPECT_EQ(chooser->chosen.back(), c.hours * 3600 + c.minutes * 60);
    }
}
