/*
 * Checks the app's popups inside a shown window. For the notification popup it covers each type's
 * texts, buttons, layout and spring-in, and the throttled reporting of its taps. For the error
 * popup it covers the See Details link, the detail layout and the Send Email path into the mail
 * composer. Each test builds a Fixture, which shows a popup-hosting screen at the root of a
 * navigation controller at a 393-point width. Errors reach the error popup through the global
 * lastApiError, which showError sets and the fixture's destructor clears, so no error carries into
 * the next test.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "Bases/BaseViewController.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "Extensions/AppFonts.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/MailComposer.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/ScaleEffect.h"
#include "Framework/Window.h"
#include "Network/ChatTransport.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/TextPoints.h"

using namespace vireloom;

namespace {

using Screen = test::PopupHostScreen;

struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(screen);

    Fixture() {
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
    }
    ~Fixture() { lastApiError.reset(); }
    // Scheduler time in whole milliseconds, rounded: 1.1 s elapsed gives 1100.
    long nowMs() const { return std::lround(env.scheduler->elapsed() * 1000); }
};

// The screen's error popup, bound to the screen and shown for `error`.
ErrorNotificationPopup* showError(Fixture& f, ErrorModel error) {
    // Binds the popup's actions to the screen before showing, records the error the popup reads,
    // then shows it and allows one second for it to settle.
    f.screen->bindErrorPopupActions();
    lastApiError = std::move(error);
    f.screen->showErrorPopup();
    f.env.advance(1);
    return f.screen->errorPopup();
}

// True when the widget and its parent would be visible once the grandparent is shown, so a hidden
// button row counts as not shown.
bool shown(QWidget* w) { return w->isVisibleTo(w->parentWidget()->parentWidget()); }

}  // namespace

TEST(NotificationPopup, ShowsEachTypesTextsAndButtonsAndSpringsItsCardIn) {
    Fixture f;
    NotificationPopup* popup = f.screen->notiPopup();
    struct Case {
        NotificationPopupType type;
        const char* title;
        const char* message;
        const char* accept;  // nullptr: the single centred OK
    };
    // The list covers every type, then deleteBook again after the types that rename the accept
    // button.
    const Case cases[] = {
        {NotificationPopupType::deleteBook, "Confirm Delete",
         "This action can\u2019t be undone, do you still want to delete this book?", "OK"},
        {NotificationPopupType::apiError, "Notification", "Something went wrong.\nPlease try again!", nullptr},
        {NotificationPopupType::cancelSum, "Notification", "Your book is summarizing, do you want to cancel it?", "OK"},
        {NotificationPopupType::cancelSearch, "Notification", "Your book is being searching, do you want\nto cancel it?",
         "OK"},
        {NotificationPopupType::cancelAudio, "Notification", "Your audio is being processed. Do you want to cancel?",
         "OK"},
        {NotificationPopupType::timeRequired, "Time Required", "Please choose a duration to start\nyour session.",
         "Set time"},
        {NotificationPopupType::soundRequired, "Sound Required", "Please select a white noise sound\nto continue.",
         "Choose sound"},
        // Back to a plain type after a renaming one: the accept button says OK again.
        {NotificationPopupType::deleteBook, "Confirm Delete",
         "This action can\u2019t be undone, do you still want to delete this book?", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type).toStdString());
        f.screen->showNotificationPopup(c.type);
        EXPECT_EQ(currentPopupType(), c.type);
        // On show the card carries a ScaleEffect starting at 0.8; the effect is still attached at
        // 0.59 s and removed by 0.6 s.
        auto* spring = qobject_cast<ScaleEffect*>(popup->frameView()->graphicsEffect());
        ASSERT_NE(spring, nullptr);
        EXPECT_DOUBLE_EQ(spring->scale(), 0.8);
        f.env.advance(0.59);
        EXPECT_EQ(popup->frameView()->graphicsEffect(), spring);
        f.env.advance(0.01);
        EXPECT_EQ(popup->frameView()->graphicsEffect(), nullptr) << "at rest the card draws itself";
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->titleLabel()->text(), c.title);
        EXPECT_EQ(popup->subtitleLabel()->text(), QString::fromUtf8(c.message));
        // Each line the message breaks itself shows whole, on one line.
        const QLabel* message = popup->subtitleLabel();
        const QStringList lines = message->text().split('\n');
        // Only messages with explicit line breaks are checked line by line; a single-line message
        // is left to wrap.
        for (const QString& line : lines.size() > 1 ? lines : QStringList{})
            EXPECT_LE(QFontMetrics(message->font()).horizontalAdvance(line), message->contentsRect().width())
                << line.toStdString();
        // apiError has a single centred OK button; every other type in the list shows Cancel and
        // Accept.
        EXPECT_EQ(shown(popup->centerButton()), c.accept == nullptr);
        EXPECT_EQ(shown(popup->cancelButton()), c.accept != nullptr);
        EXPECT_EQ(shown(popup->acceptButton()), c.accept != nullptr);
        if (c.accept) {
            EXPECT_EQ(popup->acceptButton()->textCenterLabel()->text(), c.accept);
        }
        // The card: 26 scaled from the sides, centred vertically, as tall as its content.
        const QRect card = popup->frameView()->geometry();
        EXPECT_EQ(card.left(), 26);
        EXPECT_EQ(card.width(), 393 - 52);
        EXPECT_LE(std::abs(card.center().y() - popup->rect().center().y()), 1);
        EXPECT_EQ(popup->frameView()->height(), popup->frameView()->heightForWidth(card.width()));
        const QRect button = (c.accept ? popup->cancelButton() : popup->centerButton())->geometry();
        EXPECT_EQ(button.height(), 60);
        // Buttons are 60 tall and about 42.3% of the card's width: 0.423 × 341 ≈ 144.
        EXPECT_NEAR(button.width(), 0.423 * card.width(), 1);
        test::saveGalleryShot(&f.window, "NotificationPopup-" + rawValue(c.type), colorCream());
    }
    // Half-way through the spring the card is drawn scaled about its centre.
    AnimatedValue::setFramesEnabled(true);
    f.screen->showNotificationPopup(NotificationPopupType::cancelSum);
    f.env.advance(0.04);
    test::saveGalleryShot(&f.window, "NotificationPopup-springing", colorCream());
    f.env.advance(1);
    AnimatedValue::setFramesEnabled(false);
}

TEST(NotificationPopup, ReportsItsTapsThrottledAndNeverHidesItself) {
    Fixture f;
    f.screen->showNotificationPopup(NotificationPopupType::cancelSum);
    NotificationPopup* popup = f.screen->notiPopup();
    // Without actions nothing happens.
    popup->acceptButton()->click();
    popup->opacityButton()->click();
    f.env.advance(1);
    EXPECT_TRUE(popup->isVisible());

    // Timestamps of each reported tap, in ms.
    std::vector<long> hides, accepts;
    popup->hidePopupAction = [&] { hides.push_back(f.nowMs()); };
    popup->acceptAction = [&] { accepts.push_back(f.nowMs()); };
    const long t0 = f.nowMs();
    // Two accept taps 100 ms apart: the first is reported at once, and the second is held until
    // 300 ms after the first, giving t0 and t0 + 300.
    popup->acceptButton()->click();
    f.env.advance(0.1);
    popup->acceptButton()->click();
    f.env.advance(1);
    EXPECT_EQ(accepts, (std::vector<long>{t0, t0 + 300}));
    // The dimmed area outside the card counts as Cancel.
    QTest::mouseClick(popup->opacityButton(), Qt::LeftButton, {}, QPoint(10, 10));
    f.env.advance(1);
    popup->cancelButton()->click();
    f.env.advance(1);
    // The outside tap at t0 + 1100 and Cancel one second later are each reported at once, since
    // they are more than 300 ms apart. The popup stays visible because hiding is left to the
    // action.
    EXPECT_EQ(hides, (std::vector<long>{t0 + 1100, t0 + 2100}));
    EXPECT_TRUE(popup->isVisible());
}

TEST(ErrorPopup, RevealsDetailsOnlyFromSeeDetailsAndOkClearsTheRecordedError) {
    Fixture f;
    ErrorNotificationPopup* popup = showError(f, {"401", "Could not validate credentials"});
    EXPECT_EQ(popup->titleLabel()->text(), "Error");
    EXPECT_EQ(popup->subtitleLabel()->text(), "Something went wrong.\nPlease try again! See Details");
    // The message is "Something went wrong." (21 characters), a newline, and "Please try again!"
    // (17), for 39 characters, then a space. The link "See Details" therefore starts at 40 and is
    // 11 long.
    ASSERT_TRUE(popup->tappableRange());
    EXPECT_EQ(popup->tappableRange()->location, 40);
    EXPECT_EQ(popup->tappableRange()->length, 11);
    EXPECT_EQ(popup->errorFrame()->height(), 0);

    AttributedLabel* message = popup->subtitleLabel();
    // The space before the link and the first line do nothing.
    for (int index : {39, 5}) {
        QTest::mouseClick(message, Qt::LeftButton, {}, test::pointOfCharacter(*message, index).toPoint());
        f.env.advance(1);
        EXPECT_EQ(popup->errorFrame()->height(), 0) << index;
    }
    test::saveGalleryShot(&f.window, "ErrorPopup", colorCream());
    // Tapping the link fills the labels at once; the frame then opens over 0.3 s.
    QTest::mouseClick(message, Qt::LeftButton, {}, test::pointOfCharacter(*message, 40).toPoint());
    EXPECT_EQ(popup->errorCodeLabel()->text(), "Error code: 401");
    EXPECT_EQ(popup->errorDetailLabel()->text(), "Could not validate credentials");
    f.env.advance(0.3);
    const int open = popup->errorFrame()->height();
    EXPECT_GT(open, 40);
    // A short detail sizes the frame to the detail label's bottom edge; the code label sits 10
    // from the top, and the card stays centred.
    EXPECT_EQ(open, popup->errorDetailLabel()->geometry().bottom() + 1) << "short details take what they need";
    EXPECT_EQ(popup->errorCodeLabel()->y(), 10);
    EXPECT_LE(std::abs(popup->frameView()->geometry().center().y() - popup->rect().center().y()), 1);
    test::saveGalleryShot(&f.window, "ErrorPopup-details", colorCream());

    // OK hides the popup, empties the record and collapses the details.
    popup->okButton()->click();
    f.env.advance(1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(lastApiError.has_value());
    EXPECT_FALSE(popup->errorModel().has_value());
    EXPECT_EQ(popup->errorFrame()->height(), 0);

    // Shown again without a new error: See Details and Send Email do nothing.
    DesktopOpener::Recorder recorder;
    // With the record cleared, a tap inside the link (index 45) and Send Email leave the popup as
    // it is: no details, no composer and no URL opened.
    f.screen->showErrorPopup();
    f.env.advance(1);
    QTest::mouseClick(message, Qt::LeftButton, {}, test::pointOfCharacter(*message, 45).toPoint());
    popup->contactUsButton()->click();
    f.env.advance(1);
    EXPECT_EQ(popup->errorFrame()->height(), 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(f.screen->presentedViewController(), nullptr);
    EXPECT_TRUE(recorder.urls.empty());
}

TEST(ErrorPopup, LimitsLongDetailsToTheirMaximumAndShowsServerTextAsPlainText) {
    Fixture f;
    QString longText;
    // Forty repeats of markup-laden text make the details far taller than the cap.
    for (int i = 0; i < 40; ++i) longText += "<b>line</b> of a long server answer ";
    ErrorNotificationPopup* popup = showError(f, {"500", longText.toStdString()});
    popup->showErrorDetails();
    f.env.advance(0.3);
    // The frame stops at the scaled maximum height while the label inside stays taller. Markup
    // shows as literal text in both labels.
    EXPECT_EQ(popup->errorFrame()->height(), std::lround(scaled(ErrorNotificationPopup::detailsMaxHeight)));
    EXPECT_GT(popup->errorDetailLabel()->height(), popup->errorFrame()->height());
    EXPECT_EQ(popup->errorDetailLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(popup->errorCodeLabel()->textFormat(), Qt::PlainText);
    // The card keeps its top on screen even with capped details.
    EXPECT_GE(popup->frameView()->y(), 0);
}

// Details longer than their area holds end the last line shown in "…"; details that fit
// show every line as it is.
TEST(ErrorPopup, ALongDetailEndsItsLastShownLineInAnEllipsis) {
    Fixture f;
    QString longText;
    for (int i = 0; i < 60; ++i) longText += QString("sentence %1 of a long server answer ").arg(i);
    // Runs a cut case and a fitting case on the same fixture; OK at the end of each clears the
    // error before the next.
    for (const QString& text : {longText, QString("Could not validate credentials")}) {
        SCOPED_TRACE(text.left(30).toStdString());
        ErrorNotificationPopup* popup = showError(f, {"500", text.toStdString()});
        AttributedLabel* message = popup->subtitleLabel();
        QTest::mouseClick(message, Qt::LeftButton, {}, test::pointOfCharacter(*message, 40).toPoint());
        f.env.advance(0.3);
        auto* detail = qobject_cast<WordKeepingLabel*>(popup->errorDetailLabel());
        ASSERT_NE(detail, nullptr);
        // shownLines are the lines drawn; linesFor is the full layout at the label's width.
        const QStringList shown = detail->shownLines();
        const auto all = detail->linesFor(detail->width());
        ASSERT_FALSE(shown.isEmpty());
        const bool cut = text == longText;
        // Only the long text loses lines and ends its last shown line in an ellipsis. That line
        // still fits the width, and every earlier shown line matches the full layout.
        EXPECT_EQ(shown.size() < static_cast<qsizetype>(all.size()), cut);
        EXPECT_EQ(shown.last().endsWith(QChar(0x2026)), cut) << shown.last().toStdString();
        EXPECT_LE(QFontMetricsF(detail->font()).horizontalAdvance(shown.last()), detail->width());
        for (qsizetype i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], all[static_cast<std::size_t>(i)].text);
        if (cut) test::saveGalleryShot(&f.window, "ErrorPopup-long-details", colorCream());
        QTest::mouseClick(popup->okButton(), Qt::LeftButton);
        f.env.advance(1);
    }
}

// Lines break at spaces only; a word wider than the label takes a line of its own, smaller down to
// half size, and only a word too wide even then is cut, each piece fitting.
TEST(ErrorPopup, DetailLinesBreakOnlyAtSpacesAndAWideWordGetsASmallerLineOfItsOwn) {
    const QString path = "/usr/share/vireloom/resources/AppInfo.json";
    const QString huge = QString("x").repeated(400);
    struct Case {
        QString text;
        std::vector<QString> lines;  // expected line texts; empty: check only that `huge` is cut
    };
    WordKeepingLabel label;
    label.setFont(appFont(18, FontStyle::Regular));
    // Two thirds of the path's width, so the path cannot fit on one line at full size.
    const int width = QFontMetrics(label.font()).horizontalAdvance(path) * 2 / 3;
    // In the first case the path gets a line of its own. In the second, '/' and '-' are not break
    // points but the newline is. The third has a 400-character word that must be cut.
    for (const Case& c : {Case{"in " + path + " to the end", {"in", path, "to the end"}},
                          Case{"a/b-c d/e-f\ng", {"a/b-c d/e-f", "g"}}, Case{"one " + huge, {}}}) {
        label.setText(c.text);
        const auto lines = label.linesFor(width);
        int height = 0;
        for (const auto& line : lines) {
            // Each line fits the width, and its font is at least half the label's pixel size.
            EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), width) << line.text.toStdString();
            EXPECT_GE(line.font.pixelSize(), label.font().pixelSize() / 2);
            height += QFontMetrics(line.font).lineSpacing();
        }
        // heightForWidth is the sum of each line's own line spacing, since lines may use smaller
        // fonts.
        EXPECT_EQ(label.heightForWidth(width), height);
        if (c.lines.empty()) {
            QString joined;
            // The lines after "one" are the cut pieces of huge; joined, they give it back exactly,
            // and there is more than one piece.
            for (size_t i = 1; i < lines.size(); ++i) joined += lines[i].text;
            EXPECT_EQ(joined, huge);
            EXPECT_GT(lines.size(), 2u);
            continue;
        }
        std::vector<QString> texts;
        for (const auto& line : lines) texts.push_back(line.text);
        EXPECT_EQ(texts, c.lines) << c.text.toStdString();
    }
    label.setText("in " + path + " to the end");
    EXPECT_LT(label.linesFor(width)[1].font.pixelSize(), label.font().pixelSize()) << "the path is made smaller";
    EXPECT_EQ(label.linesFor(width)[0].font, label.font());
    label.setFont(appFont(12, FontStyle::Regular));
    EXPECT_EQ(label.linesFor(width)[0].font, label.font()) << "a new font lays the lines out anew";
}

TEST(ErrorPopup, SendEmailHidesAtOnceAndPresentsTheSupportMailOneTurnLater) {
    // The environment variable makes mail available, so Send Email leads to the composer; it is
    // unset again at the end.
    qputenv("VIRELOOM_MAIL_AVAILABLE", "1");
    Fixture f;
    ErrorNotificationPopup* popup = showError(f, {"401", "Could not validate credentials&cc=x@y"});
    int hides = 0;
    // Wraps the screen's hide action so calls are counted while the popup still hides.
    auto screenHide = popup->hidePopupAction;
    popup->hidePopupAction = [&] {
        ++hides;
        screenHide();
    };

    // Send Email hides the popup and clears the error immediately without calling hidePopupAction.
    // The composer is presented only after the next zero-time advance.
    popup->contactUsButton()->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hides, 0) << "Send Email hides through the screen's contact action";
    EXPECT_FALSE(lastApiError.has_value());
    EXPECT_EQ(f.screen->presentedViewController(), nullptr) << "the composer comes a main-queue turn later";
    f.env.advance(0);
    auto* composer = dynamic_cast<MailComposer*>(f.screen->presentedViewController());
    ASSERT_NE(composer, nullptr);
    f.env.advance(1);
    EXPECT_EQ(composer->toRecipients(), QStringList{"support@vireloom.app"});
    EXPECT_EQ(composer->subject(), "Request support on Vireloom");
    // The body carries the error code and the detail verbatim, including characters such as '&'
    // and '='.
    EXPECT_EQ(composer->messageBody(),
              "\n---\nApp Name: Vireloom\nVersion: 1.0.0\nError code: 401\nError decription: Could not validate "
              "credentials&cc=x@y");
    test::saveGalleryShot(&f.window, "MailComposer-support", colorCream());

    DesktopOpener::Recorder recorder;
    // Send opens exactly one URL through the desktop opener, which the recorder captures, and the
    // composer is dismissed.
    composer->sendButton()->click();
    f.env.advance(1);
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(f.screen->presentedViewController(), nullptr) << "the mail controller dismisses it";
    qunsetenv("VIRELOOM_MAIL_AVAILABLE");
}
