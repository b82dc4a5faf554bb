#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "Bases/BaseViewController.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Managers/StoreNotice.h"
#include "Network/ChatTransport.h"
#include "Platform/ScreenMetrics.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/CardOpeners.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RecordingScreen.h"
#include "Support/Ui/TextPoints.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Audio/PickView.h"
#include "Views/Audio/TimePopup.h"
#include "Views/Detail/ChapterDetailCell.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/KeyIdeaView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/SaveAndSharePopup.h"
#include "Views/Rating/RatingPopup.h"
#include "Views/Rating/RatingPopupController.h"

using namespace vireloom;

namespace {

using Screen = test::PopupHostScreen;

// A card, prompt or picker over a screen in a window of one height: it shows whole, every button in the
// window with nothing over it, and beside it the dim that closes it, before the person scrolls anything.
class CardsInAShortWindow : public ::testing::TestWithParam<int> {
protected:
    CardsInAShortWindow() {
        AnimatedValue::setFramesEnabled(false);
        ScreenMetrics::setSize({393, static_cast<double>(GetParam())});
    }
    ~CardsInAShortWindow() override {
        MultiAudioService::shared().stopAllNoises();
        lastApiError.reset();
        if (window_) window_->setRootViewController(nullptr);
    }

    void showWindow(std::shared_ptr<ViewController> root) {
        window_ = test::showInWindow(std::move(root), env_);
        ASSERT_EQ(window_->size(), QSize(393, GetParam()));
    }
    // A plain screen on the window, its page taller than a short window.
    std::shared_ptr<Screen> showScreen() {
        auto screen = std::make_shared<Screen>();
        showWindow(std::make_shared<NavigationController>(screen));
        return screen;
    }

    QRect inWindow(const QWidget* w) const { return {w->mapTo(window_.get(), QPoint(0, 0)), w->size()}; }
    // `card` lies whole in the window with room to spare above or below it for a click on the dim, and each
    // of `buttons` lies whole on it, the one a click at its middle reaches.
    void expectWhole(QWidget* card, const std::vector<QWidget*>& buttons) {
        ASSERT_TRUE(card->isVisible());
        const QRect where = inWindow(card);
        EXPECT_TRUE(window_->rect().contains(where))
            << "the card at " << where.y() << ".." << where.bottom() << " in a window " << window_->height() << " high";
        EXPECT_GE(std::max(where.y(), window_->height() - 1 - where.bottom()), kDimRoom) << "no room to click beside it";
        for (QWidget* button : buttons) {
            ASSERT_TRUE(button->isVisible()) << button->accessibleName().toStdString();
            const QRect at = inWindow(button);
            EXPECT_TRUE(where.contains(at)) << button->accessibleName().toStdString() << " at " << at.y() << ".."
                                            << at.bottom() << " off its card";
            QWidget* hit = test::widgetAt(window_.get(), at.center());
            EXPECT_TRUE(hit == button || button->isAncestorOf(hit))
                << button->accessibleName().toStdString() << " is under " << hit->metaObject()->className();
        }
    }
    void shoot(const QString& card) {
        test::saveGalleryShot(window_.get(), QString("Card-%1-%2").arg(card).arg(GetParam()), colorCream());
    }

    static constexpr int kDimRoom = 16;
    test::TestEnvironment env_;
    std::unique_ptr<Window> window_;
};

}  // namespace

// The window's close with changes the full disk keeps from being saved asks before they are lost.
TEST_P(CardsInAShortWindow, TheClosesQuestionOverAScreen) {
    test::FullDisk::install();
    test::freshStores(env_);
    auto screen = showScreen();
    StoreNotice notice(*window_);
    {
        test::FullDisk full;
        UserDefaultService::shared().setCountryId("fr");
        env_.drainQueues();
        EXPECT_FALSE(window_->windowHandle()->close());
        ASSERT_TRUE(env_.runUntil([&] {
            env_.advance(0.05);
            for (auto* popup : window_->findChildren<NotificationPopup*>())
                if (popup->isVisible()) return true;
            return false;
        }));
        NotificationPopup* asking = window_->findChildren<NotificationPopup*>().value(0);
        for (auto* popup : window_->findChildren<NotificationPopup*>())
            if (popup->isVisible()) asking = popup;
        ASSERT_EQ(asking->titleLabel()->text(), "Changes not saved");
        env_.advance(1);
        expectWhole(asking->frameView(), {asking->cancelButton(), asking->acceptButton()});
        shoot("close-question");
        test::clickAt(window_.get(), inWindow(asking->acceptButton()).center());
        env_.advance(0.5);
    }
    EXPECT_FALSE(window_->isVisible()) << "Close Anyway closes";
}

// An error whose details run to 1,500 letters, opened by See Details.
TEST_P(CardsInAShortWindow, AnErrorCardWithLongDetails) {
    test::freshStores(env_);
    auto screen = showScreen();
    std::string details;
    while (details.size() < 1500) details += "the server could not finish the request in time ";
    ErrorNotificationPopup* popup = test::openErrorDetails(*screen, window_.get(), env_, details.substr(0, 1500));
    ASSERT_GT(popup->errorFrame()->height(), 0) << "See Details opens them";
    EXPECT_TRUE(inWindow(popup->errorFrame()).intersects(window_->rect()));
    expectWhole(popup->frameView(), {popup->contactUsButton(), popup->okButton()});
    shoot("long-error");
}

// The details of a long error are laid out for the card's whole scrolling body: at every scroll of a
// short window they are the lines the details area holds (as where the card fits), and only the last
// line of that area ends in "…", where the area cuts the details.
TEST_P(CardsInAShortWindow, AnErrorsDetailsShowTheLinesOfTheirAreaAtEveryScroll) {
    test::freshStores(env_);
    auto screen = showScreen();
    std::string details;
    while (details.size() < 1500) details += "the server could not finish the request because the context ran out ";
    ErrorNotificationPopup* popup = test::openErrorDetails(*screen, window_.get(), env_, details.substr(0, 1500));
    auto* label = dynamic_cast<WordKeepingLabel*>(popup->errorDetailLabel());
    ASSERT_NE(label, nullptr);
    // The whole lines the details area holds below the label's top.
    const int room = popup->errorFrame()->height() - label->y();
    const auto lines = label->linesFor(label->width());
    int held = 0;
    for (int bottom = 0; held < static_cast<int>(lines.size()); ++held) {
        bottom += QFontMetrics(lines[held].font).lineSpacing();
        if (bottom > room) break;
    }
    ASSERT_GT(held, 1);
    ASSERT_LT(held, static_cast<int>(lines.size())) << "the details are not long enough to be cut";
    auto* body = popup->frameView()->findChild<QScrollArea*>();
    ASSERT_NE(body, nullptr);
    const QPoint overBody = inWindow(body).center();
    int positions = 0;
    for (int notch = 0; notch < 40; ++notch, ++positions) {
        SCOPED_TRACE("scrolled " + std::to_string(body->verticalScrollBar()->value()));
        const QStringList shown = label->shownLines();
        ASSERT_EQ(shown.size(), held);
        for (int i = 0; i + 1 < held; ++i) EXPECT_EQ(shown[i], lines[i].text);
        EXPECT_TRUE(shown.last().endsWith(QString::fromUtf8("\u2026"))) << "the cut of the area tells nothing";
        if (body->verticalScrollBar()->value() == body->verticalScrollBar()->maximum()) break;
        test::wheelAt(window_.get(), overBody, QPoint(0, -120));
        env_.advance(0.05);
    }
    if (GetParam() <= 429) {
        EXPECT_GT(positions, 1) << "the card does not scroll";
    }
}

// The prompt that asks for a review.
TEST_P(CardsInAShortWindow, TheRatingPrompt) {
    test::freshStores(env_);
    auto screen = showScreen();
    RatingPopupController rating(screen.get());
    rating.showRatingPopup();
    env_.advance(1);
    RatingPopup* popup = rating.ratingPopup();
    expectWhole(popup->frameView(), {popup->confirmButton(), popup->nothanksButton()});
    shoot("rating");
}

// The sleep timer's hours and minutes, opened from Music's time row.
TEST_P(CardsInAShortWindow, TheTimePicker) {
    test::freshStores(env_);
    auto home = test::RecordingScreen::make("home", std::make_shared<std::vector<std::string>>(), colorCream());
    showWindow(home);
    auto music = SetupSoundViewController::make();
    home->present(music, false);
    env_.advance(0.5);
    TimePopup* picker = test::openTimePicker(*music, window_.get(), env_);
    ASSERT_NE(picker, nullptr);
    expectWhole(picker->frameView(), {picker->hourPickView(), picker->minPickView()});
    shoot("time-picker");
}

// The card a key idea of the reader becomes, for the longest title and idea it holds.
TEST_P(CardsInAShortWindow, TheKeyIdeaCard) {
    test::freshStores(env_);
    const std::string idea = "Every action you take is a vote for the type of person you wish to become, and small wins add up.";
    const BookModel book = test::BookBuilder("b")
                               .title("The Small Habits That Make a Long and Happy Life")
                               .author("A. Writer")
                               .lastRead(1)
                               .chapters({test::ChapterBuilder("b-intro").title("About").content("About.").done(true),
                                          test::ChapterBuilder("c1").title("Habits").content("The summary.").ideas({idea}).done(true)});
    ModelManagerImpl::shared().addBookToLibrary(book);
    UserDefaultService::shared().setIsShowGuide(false);
    auto opener = std::make_shared<BaseViewController>();
    showWindow(std::make_shared<NavigationController>(opener));
    DetailViewController::openReader(*opener, book);
    env_.advance(1);
    auto* nav = dynamic_cast<NavigationController*>(opener->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* detail = dynamic_cast<DetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    ChapterDetailCell* page = detail->readDetailView()->pageAt(1);
    ASSERT_NE(page, nullptr);
    KeyIdeaView* ideaView = page->keyIdeaViews().at(0);
    // A right click, as the long press is on a desktop, offers "Share & save".
    QContextMenuEvent press(QContextMenuEvent::Mouse, ideaView->rect().center(), ideaView->mapToGlobal(ideaView->rect().center()));
    QCoreApplication::sendEvent(ideaView, &press);
    env_.advance(0.1);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(1)).center());
    env_.advance(1);
    SaveAndSharePopup* card = detail->saveAndSharePopup();
    expectWhole(card->frameView(), {card->shareButton(), card->saveButton()});
    shoot("key-idea");
}

INSTANTIATE_TEST_SUITE_P(Heights, CardsInAShortWindow, ::testing::Values(852, 629, 477, 429, 358),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
