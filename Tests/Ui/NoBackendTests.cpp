#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "Framework/AnimatedValue.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Network/ChatTransport.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/TextPoints.h"
#include "Views/Search/NewSearchView.h"
#include "Views/Search/SearchMainViewController.h"

using namespace vireloom;

namespace {

// A socket listening on 127.0.0.1 that only counts the connections waiting on it.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    bool hasConnection() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};

// The search screen of an app with no backend configured. Every proxy variable points at a local
// listener, so any connection the HTTP client opened, to whatever host, would arrive there.
struct NoBackendApp {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    Listener anyHost;
    Window window;
    std::shared_ptr<ViewController> host = std::make_shared<ViewController>();
    std::shared_ptr<SearchMainViewController> screen;

    explicit NoBackendApp(bool freshToken) {
        AnimatedValue::setFramesEnabled(false);
        EXPECT_GT(anyHost.port(), 0);
        const std::string proxy = "http://127.0.0.1:" + std::to_string(anyHost.port());
        for (const char* name : kProxyVariables) ::setenv(name, proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        ::unsetenv("VIRELOOM_API_BASE_URL");
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, Bundle::main().readText("RemoteConfigDefaults.json").value()));
        UserDefaultService::shared().setIsShowGuide(false);
        const auto created = freshToken ? static_cast<std::int64_t>(env.scheduler->now()) : 0;
        UserDefaultService::shared().setAuthenConfig({"dev-1", freshToken ? "tok-1" : "", created});
        lastApiError.reset();
        requestCancelledByUser = false;
        screen = std::make_shared<SearchMainViewController>();
        window.setRootViewController(host);
        window.makeKeyAndVisible();
        screen->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        QApplication::setActiveWindow(host->view()->window());
        host->present(screen, true);
        env.advance(1);
    }
    ~NoBackendApp() {
        window.setRootViewController(nullptr);
        for (const char* name : kProxyVariables) ::unsetenv(name);
    }

    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.05);
        }
        return done();
    }
};


}  // namespace

// The first request that needs the backend is the token request when the stored token is stale, and
// the chat request itself when it is fresh: either way nothing leaves the machine and the error's
// details say which setting gives the app a backend.
TEST(NoBackend, TheFirstBackendRequestOpensNoConnectionAndItsDetailsNameTheSetting) {
    for (bool freshToken : {false, true}) {
        SCOPED_TRACE(freshToken ? "chat request" : "token request");
        NoBackendApp app(freshToken);
        app.screen->searchView()->searchTextField()->setText("stoic philosophy");
        QTest::mouseClick(app.screen->searchView()->searchButton(), Qt::LeftButton);
        ErrorNotificationPopup* popup = app.screen->errorPopup();
        ASSERT_TRUE(app.settle([&] { return popup->isVisible(); })) << app.console.text();

        ASSERT_TRUE(popup->tappableRange());
        QTest::mouseClick(popup->subtitleLabel(), Qt::LeftButton, {},
                          test::pointOfCharacter(*popup->subtitleLabel(), popup->tappableRange()->location).toPoint());
        app.env.advance(0.5);
        const QString details = popup->errorDetailLabel()->text();
        EXPECT_TRUE(details.contains("No backend is configured")) << details.toStdString();
        EXPECT_TRUE(details.contains("VIRELOOM_API_BASE_URL")) << details.toStdString();
        EXPECT_TRUE(details.contains("\"apiBaseURL\"")) << details.toStdString();
        EXPECT_GT(popup->errorFrame()->height(), popup->errorDetailLabel()->geometry().top());
        // The settings file's path stays whole on one line, and every line fits the card.
        auto* label = dynamic_cast<WordKeepingLabel*>(popup->errorDetailLabel());
        ASSERT_NE(label, nullptr) << "the details break lines inside words";
        const QString path = QString::fromStdString((Bundle::main().resourcesDir() / "AppInfo.json").string());
        const auto lines = label->linesFor(label->width());
        int holding = 0;
        for (const auto& line : lines) {
            EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), label->width()) << line.text.toStdString();
            EXPECT_GE(line.font.pixelSize(), label->font().pixelSize() / 2);
            holding += line.text.contains(path) ? 1 : 0;
        }
        EXPECT_EQ(holding, 1) << details.toStdString();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        if (freshToken) test::saveGalleryShot(&app.window, "NoBackend-details", QColor());

        // A connection would have come before any reply could fail, so it would be waiting by now.
        EXPECT_FALSE(app.anyHost.hasConnection());
    }
}
