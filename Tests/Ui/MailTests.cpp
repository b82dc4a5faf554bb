/*
 * Tests the support mail: its subject and six-line body, the encoding of the mailto link, and how
 * MailController chooses between showing a composer and opening a bare mailto link. Fixture shows
 * a navigation controller on a window and sets VIRELOOM_MAIL_AVAILABLE for the test, unsetting it
 * when destroyed. DesktopOpener::Recorder captures the URLs opened, and advancing the test clock
 * lets presentations and dismissals finish.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "Bases/BaseViewController.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/MailComposer.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Desktop/MailController.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

struct Fixture {
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<BaseViewController> screen = std::make_shared<BaseViewController>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(screen);

    explicit Fixture(bool mailAvailable) {
        // Set before anything asks MailController, so makeMailComposer sees it; with "0" it
        // returns nullptr.
        qputenv("VIRELOOM_MAIL_AVAILABLE", mailAvailable ? "1" : "0");
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // Lets the window and its root screen settle before a test acts.
        env.advance(1);
    }
    ~Fixture() {
        qunsetenv("VIRELOOM_MAIL_AVAILABLE");
    }
};

// The decoded value of each query field of a mailto link, in order.
std::vector<std::pair<QString, QString>> fields(const QUrl& url) {
    std::vector<std::pair<QString, QString>> out;
    // Splitting the fully encoded query on '&' proves every '&' inside a value was encoded, since
    // a raw one would add a field and fail the size check below.
    for (const QByteArray& part : url.query(QUrl::FullyEncoded).toUtf8().split('&')) {
        // Only the first '=' splits name from value, so an '=' inside the value stays part of it;
        // only the value is percent-decoded.
        const int eq = part.indexOf('=');
        out.emplace_back(QString::fromUtf8(part.left(eq)), QUrl::fromPercentEncoding(part.mid(eq + 1)));
    }
    return out;
}

}  // namespace

TEST(SupportMail, HasTheSubjectAndTheSixLineBody) {
    EXPECT_EQ(MailController::supportSubject("App"), "Request support on App");
    EXPECT_EQ(MailController::supportBody("Could not validate credentials", "401", "App", "1.2.0"),
              "\n---\nApp Name: App\nVersion: 1.2.0\nError code: 401\nError decription: Could not validate credentials");
    // Six lines: the empty first line, "---", then the four labelled fields.
    EXPECT_EQ(MailController::supportBody("none", "none", "App", "1.2.0").split('\n').size(), 6);
}

TEST(SupportMail, EveryFieldOfTheMailtoLinkStaysInsideItsField) {
    // Carries '&', '?', "cc=", "bcc=", a newline, a literal "%0A" and '#', any of which, left raw,
    // would start a new field, header or fragment.
    const QString description = "Bad&cc=x@y?bcc=z@w\nsecond line%0Ato: #frag";
    const QUrl url = MailComposer::mailtoUrl({"support@vireloom.app", "a?b@c"}, "Subject & more=", description);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_TRUE(url.fragment().isEmpty());
    // The '?' in the second address is encoded as %3F and the addresses are joined by a comma.
    EXPECT_EQ(url.path(QUrl::FullyEncoded), "support@vireloom.app,a%3Fb@c");
    const auto f = fields(url);
    ASSERT_EQ(f.size(), 2u) << url.toEncoded().toStdString();
    EXPECT_EQ(f[0], (std::pair<QString, QString>{"subject", "Subject & more="}));
    EXPECT_EQ(f[1].first, "body");
    // The body's newlines are expected as CRLF.
    EXPECT_EQ(f[1].second, QString(description).replace("\n", "\r\n"));
}

TEST(MailController, OpensTheBareMailtoLinkWhereMailCannotBeSent) {
    Fixture f(false);
    DesktopOpener::Recorder recorder;
    EXPECT_EQ(MailController::shared().makeMailComposer(), nullptr);
    f.screen->sendSupportMail("none", "none");
    f.env.advance(1);
    // Only the first recorded URL, the bare "mailto:", is checked.
    ASSERT_EQ(recorder.urls.size(), 2u);
    EXPECT_EQ(recorder.urls[0].toString(), "mailto:");
    EXPECT_EQ(f.screen->presentedViewController(), nullptr);
}

TEST(MailController, HoldsOneComposerAndDismissesItUnlessTheCallerFinishesIt) {
    Fixture f(true);
    DesktopOpener::Recorder recorder;
    // A second request dismisses the first composer before the second is shown.
    f.screen->sendSupportMail("first", "1");
    f.env.advance(1);
    auto first = f.screen->presentedShared();
    ASSERT_NE(first, nullptr);
    f.screen->sendSupportMail("second", "2");
    // The first composer is dismissed at once; the second only appears after the clock advances.
    EXPECT_EQ(f.screen->presentedViewController(), nullptr);
    f.env.advance(1);
    auto* second = dynamic_cast<MailComposer*>(f.screen->presentedViewController());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_TRUE(second->messageBody().endsWith("Error decription: second"));

    // Discarding: dismissed, nothing sent.
    second->cancelButton()->click();
    f.env.advance(1);
    EXPECT_EQ(f.screen->presentedViewController(), nullptr);
    EXPECT_EQ(MailController::shared().heldComposer(), nullptr);
    EXPECT_TRUE(recorder.urls.empty());

    // A caller's own completion decides; the controller does not dismiss.
    std::vector<MailComposeResult> results;
    auto composer = MailController::shared().makeMailComposer(
        [&](MailComposer&, MailComposeResult r, const std::optional<AppError>&) { results.push_back(r); });
    ASSERT_NE(composer, nullptr);
    // The next presented composer finishes as sent. Because the caller passed its own completion,
    // the composer stays presented and one mailto link is opened.
    MailComposer::setNextAnswerForTesting(MailComposeResult::sent);
    f.screen->present(composer, false);
    f.env.advance(1);
    EXPECT_EQ(results, (std::vector<MailComposeResult>{MailComposeResult::sent}));
    EXPECT_EQ(f.screen->presentedViewController(), composer.get());
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_TRUE(recorder.urls[0].toString().startsWith("mailto:"));
}
