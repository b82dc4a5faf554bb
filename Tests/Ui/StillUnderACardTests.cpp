/*
 * Checks that wheel and drag input aimed at a card or its dim never moves the screen under the
 * card, for seven kinds of card at two window heights. The fixture sets the window height from the
 * test parameter, turns off animation frames and installs fresh stores. Each opener then shows a
 * window, opens one card and returns a Card naming the screen under it, the card and its dim; an
 * empty Card means the card did not open. positions takes a snapshot of every scroll offset under
 * the card, and the test compares snapshots before and after the input. closeWindow runs between
 * cases, so each case starts on a new window.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Managers/StoreNotice.h"
#include "Network/ChatTransport.h"
#include "Platform/ScreenMetrics.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/CardOpeners.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/TextPoints.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Audio/TimePopup.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterDetailCell.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/KeyIdeaView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/SaveAndSharePopup.h"
#include "Views/Rating/RatingPopup.h"
#include "Views/Rating/RatingPopupController.h"

using namespace vireloom;

namespace {

// A card open over a screen: the screen under it, the card, and the widget beside the card that covers
// the rest of the window (its dim).
struct Card {
    // Members left null mean the opener failed; the test asserts on card before using the others.
    QWidget* under = nullptr;
    QWidget* card = nullptr;
    QWidget* dim = nullptr;
};

// The wheel and a drag over a card or its dim, in a short window where the screen under it scrolls:
// nothing under the card moves, also once what scrolls on the card is at its end.
class StillUnderACard : public ::testing::TestWithParam<int> {
protected:
    StillUnderACard() {
        AnimatedValue::setFramesEnabled(false);
        // GetParam is the window height, 429 or 358, so the screens are short enough to scroll.
        ScreenMetrics::setSize({393, static_cast<double>(GetParam())});
        test::FullDisk::install();
        test::freshStores(env_);
        UserDefaultService::shared().setIsShowGuide(false);
    }
    ~StillUnderACard() override {
        closeWindow();
        MultiAudioService::shared().stopAllNoises();
        lastApiError.reset();
    }

    void showWindow(std::shared_ptr<ViewController> root) {
        window_ = test::showInWindow(std::move(root), env_);
        // The window must take the full height from the parameter, or the premise of a short
        // window does not hold.
        ASSERT_EQ(window_->size(), QSize(393, GetParam()));
    }
    void closeWindow() {
        // Both helpers are built on the window's screens, so they are released before the window.
        notice_.reset();
        rating_.reset();
        // Clearing the root tears down the screens while the window still exists; advancing by
        // zero then runs whatever the teardown queued.
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        env_.advance(0);
    }
    std::shared_ptr<test::PopupHostScreen> showScreen() {
        auto screen = std::make_shared<test::PopupHostScreen>();
        showWindow(std::make_shared<NavigationController>(screen));
        return screen;
    }
    DetailViewController* showReader() {
        std::string text;
        // Sixty wrapping sentences per chapter make each page long enough to scroll.
        for (int i = 1; i <= 60; ++i) text += "Sentence " + std::to_string(i) + " of the chapter, long enough to wrap. ";
        const BookModel book =
            test::BookBuilder("b")
                .title("The Small Habits That Make a Long and Happy Life")
                .author("A. Writer")
                .lastRead(1)
                .chapters({test::ChapterBuilder("b-intro").title("About").content(text).done(true),
                           test::ChapterBuilder("c1").title("Habits").content(text).ideas({"Small wins add up."}).done(true)});
        ModelManagerImpl::shared().addBookToLibrary(book);
        auto opener = std::make_shared<BaseViewController>();
        showWindow(std::make_shared<NavigationController>(opener));
        DetailViewController::openReader(*opener, book);
        env_.advance(1);
        // openReader presents a navigation controller over the opener. The reader is that
        // controller's top screen, and null is returned if either is missing.
        auto* nav = dynamic_cast<NavigationController*>(opener->presentedViewController());
        return nav ? dynamic_cast<DetailViewController*>(nav->topViewController()) : nullptr;
    }

    Card errorCard() {
        auto screen = showScreen();
        std::string details;
        while (details.size() < 1500) details += "the server could not finish the request in time ";
        ErrorNotificationPopup* popup = test::openErrorDetails(*screen, window_.get(), env_, details);
        return {screen->view(), popup->frameView(), popup};
    }
    Card ratingPrompt() {
        auto screen = showScreen();
        rating_ = std::make_unique<RatingPopupController>(screen.get());
        rating_->showRatingPopup();
        env_.advance(1);
        return {screen->view(), rating_->ratingPopup()->frameView(), rating_->ratingPopup()};
    }
    Card keyIdeaCard() {
        DetailViewController* reader = showReader();
        if (!reader) return {};
        ChapterDetailCell* page = reader->readDetailView()->pageAt(1);
        if (!page || page->keyIdeaViews().empty()) return {};
        KeyIdeaView* idea = page->keyIdeaViews().at(0);
        // A right click, as the long press is on a desktop, offers "Share & save".
        QContextMenuEvent press(QContextMenuEvent::Mouse, idea->rect().center(), idea->mapToGlobal(idea->rect().center()));
        QCoreApplication::sendEvent(idea, &press);
        env_.advance(0.1);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return {};
        // The menu's second action is clicked.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(1)).center());
        env_.advance(1);
        SaveAndSharePopup* card = reader->saveAndSharePopup();
        return {reader->view(), card->frameView(), card};
    }
    Card changeNotSaved() {
        DetailViewController* reader = showReader();
        if (!reader) return {};
        StoreNotice::showOnScreen(*reader, "The disk is full: free some space and try again.");
        env_.advance(1);
        return {reader->view(), reader->errorPopup()->frameView(), reader->errorPopup()};
    }
    Card closesQuestion() {
        auto screen = showScreen();
        // The notice is tied to the window. With a full disk and a country set, closing the window
        // brings up a question.
        notice_ = std::make_unique<StoreNotice>(*window_);
        test::FullDisk full;
        UserDefaultService::shared().setCountryId("fr");
        env_.drainQueues();
        window_->windowHandle()->close();
        NotificationPopup* asking = nullptr;
        // The loop polls in 0.05 s steps until a visible NotificationPopup is found.
        env_.runUntil([&] {
            env_.advance(0.05);
            for (auto* popup : window_->findChildren<NotificationPopup*>())
                if (popup->isVisible()) asking = popup;
            return asking != nullptr;
        });
        if (!asking) return {};
        env_.advance(1);
        return {screen->view(), asking->frameView(), asking};
    }
    Card timePicker() {
        auto home = std::make_shared<test::PopupHostScreen>();
        showWindow(home);
        auto music = SetupSoundViewController::make();
        home->present(music, false);
        env_.advance(0.5);
        TimePopup* picker = test::openTimePicker(*music, window_.get(), env_);
        if (!picker) return {};
        // The page under it back at its top, so that it could move down.
        if (auto* page = ScrollingRoot::of(music->view())) page->setOffset(0);
        return {music->view(), picker->frameView(), picker->view()};
    }
    Card displaySheet() {
        DetailViewController* reader = showReader();
        if (!reader) return {};
        test::clickAt(window_.get(), inWindow(reader->adjustBottomView()->modeTextBtn()).center());
        env_.advance(1);
        // The display sheet is a second presentation on the window; fewer than two means it did
        // not open.
        if (window_->presentations().size() < 2) return {};
        PresentationContainer* layer = window_->presentations().back();
        return {reader->view(), layer->sheet(), layer->dimView()};
    }

    QRect inWindow(const QWidget* w) const { return {w->mapTo(window_.get(), QPoint(0, 0)), w->size()}; }
    // A widget counts as within itself as well as within its ancestors.
    static bool within(const QWidget* w, const QWidget* outer) { return w == outer || outer->isAncestorOf(w); }
    // Where everything under the card that scrolls stands: the pages, the scroll areas' bars and the
    // collection views' offsets.
    static std::vector<double> positions(const Card& c) {
        std::vector<double> at;
        QList<QWidget*> all = c.under->findChildren<QWidget*>();
        all.push_back(c.under);
        for (QWidget* w : all) {
            // Widgets of the card or its dim may scroll, so they are skipped: only what lies under
            // them is recorded. The vectors are compared element by element, so any moved offset
            // or bar shows up as a difference.
            if (within(w, c.card) || within(w, c.dim)) continue;
            if (const ScrollingRoot* page = ScrollingRoot::of(w)) at.push_back(page->offset());
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                at.push_back(area->verticalScrollBar()->value());
                at.push_back(area->horizontalScrollBar()->value());
            }
            if (auto* list = qobject_cast<CollectionView*>(w)) {
                at.push_back(list->contentOffset().x());
                at.push_back(list->contentOffset().y());
            }
        }
        return at;
    }
    // A point of the window on the card's dim, beside the card.
    QPoint besideTheCard(const Card& c) const {
        // Scans up the window's vertical centre line from the bottom in steps of 4. It returns the
        // first point whose widget is in the dim and not in the card, or (-1, -1) if there is
        // none.
        for (int y = window_->height() - 4; y > 0; y -= 4) {
            const QPoint p(window_->width() / 2, y);
            QWidget* hit = test::widgetAt(window_.get(), p);
            if (within(hit, c.dim) && !within(hit, c.card)) return p;
        }
        return {-1, -1};
    }

    test::TestEnvironment env_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<StoreNotice> notice_;
    std::unique_ptr<RatingPopupController> rating_;
};

}  // namespace

TEST_P(StillUnderACard, TheWheelAndADragOverACardOrItsDimMoveNothingUnderIt) {
    struct Case {
        const char* name;
        std::function<Card()> open;
    };
    const Case cases[] = {
        {"the error card with long details", [this] { return errorCard(); }},
        {"the rating prompt", [this] { return ratingPrompt(); }},
        {"a key-idea card over the reader", [this] { return keyIdeaCard(); }},
        {"\"Your change was not saved\" over the reader", [this] { return changeNotSaved(); }},
        {"the close's question", [this] { return closesQuestion(); }},
        {"the time picker over Music", [this] { return timePicker(); }},
        {"the display sheet over the reader", [this] { return displaySheet(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Card card = c.open();
        ASSERT_NE(card.card, nullptr) << "the card did not open";
        ASSERT_TRUE(card.card->isVisible());
        const ScrollingRoot* page = ScrollingRoot::of(card.under);
        ASSERT_NE(page, nullptr);
        // The page must still have room to move down; otherwise a page that stays still would
        // prove nothing.
        ASSERT_GT(page->maxOffset(), page->offset()) << "the page under the card cannot move down here";
        const std::vector<double> still = positions(card);
        // Only the part of the card inside the window is used, so every probe lands on the card
        // even in the short window.
        const QRect seen = inWindow(card.card) & window_->rect();
        // The title probe sits 12 points below the card's visible top.
        const QPoint middle = seen.center(), title(seen.center().x(), seen.top() + 12), beside = besideTheCard(card);
        ASSERT_TRUE(window_->rect().contains(beside)) << "no dim beside the card";

        // Enough notches over the card to bring its words to their end, and three more.
        for (int notch = 0; notch < 30; ++notch) test::wheelAt(window_.get(), middle, QPoint(0, -120));
        env_.advance(0.6);
        EXPECT_EQ(positions(card), still) << "the wheel over the card's middle";
        for (const QPoint& at : {title, beside}) {
            for (int notch = 0; notch < 3; ++notch) test::wheelAt(window_.get(), at, QPoint(0, -120));
            env_.advance(0.6);
            EXPECT_EQ(positions(card), still) << "the wheel at " << at.y();
        }
        // A drag up on the card's top, then on its dim (whose release may close the card).
        for (const QPoint& at : {title, beside}) {
            test::dragAt(window_.get(), at, at - QPoint(0, 60));
            // Waiting for the glide time plus 0.1 s lets any momentum from the drag finish before
            // the positions are read.
            env_.advance(DesktopScrollInput::glideSeconds + 0.1);
            EXPECT_EQ(positions(card), still) << "a drag at " << at.y();
        }
        // Each case closes its window so that the next opener starts from nothing.
        closeWindow();
    }
}

// Runs every case at both heights; the parameter's value names each instance.
INSTANTIATE_TEST_SUITE_P(Heights, StillUnderACard, ::testing::Values(429, 358),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
