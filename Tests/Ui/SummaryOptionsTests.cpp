/*
 * Exercises the summary options UI: the format pills, the length and tone sections with their
 * select buttons, the language button, and the tone, length and language pickers. Each test builds
 * a Fixture, which fixes the screen size, loads remote config from a file holding "{}", then
 * pushes fixed lists and a stored choice {f1, l2, t2, vi} before showing an OptionsHost in a
 * window. Pickers are opened through OptionsHost::open, and the tests drive animations and tap
 * throttling by advancing the environment's clock. The remote config manager and the user default
 * service are shared singletons, so every test rebuilds them through a fresh Fixture.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <fstream>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/Window.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigService.h"
#include "Platform/ScreenMetrics.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RenderedMark.h"
#include "Views/Summarize/OptionCells/OptionSummaryCell.h"
#include "Views/Summarize/OptionCells/OptionnalCell.h"
#include "Views/Summarize/OptionViews/FormatView.h"
#include "Views/Summarize/OptionViews/LengthView.h"
#include "Views/Summarize/OptionViews/LoadingView.h"
#include "Views/Summarize/OptionViews/SelectButton.h"
#include "Views/Summarize/OptionViews/ToneView.h"
#include "Views/Summarize/Popups/LanguagePopup.h"
#include "Views/Summarize/Popups/LengthPopup.h"
#include "Views/Summarize/Popups/TonePopup.h"

using namespace vireloom;

namespace {

// Each entry is id, title, key. The stored choice picks row 0 of the formats and row 1 of the
// other lists, so a tap on row 2 stores l3, t3 or fr in the tests below.
const std::vector<FormatModel> kFormats = {{"f1", "Detailed", "detail"}, {"f2", "Key Ideas", "key_idea"}};
const std::vector<LengthModel> kLengths = {{"l1", "Quick", "short"}, {"l2", "Medium", "medium"}, {"l3", "Long", "long"}};
const std::vector<ToneModel> kTones = {{"t1", "Friendly", "friendly"}, {"t2", "Formal", "formal"}, {"t3", "Witty", "witty"}};
// Seven languages, so the language picker has at least the three rows the row-tap test needs.
const std::vector<CountryModel> kLanguages = {{"en", "English"}, {"vi", "Vietnamese"}, {"fr", "French"},
                                              {"de", "German"},  {"es", "Spanish"},    {"it", "Italian"},
                                              {"ja", "Japanese"}};

// Holds a screen size for one test.
class ScreenSizeScope {
public:
    // Reads the current size before overriding it, so the destructor puts back whatever was
    // active, including an outer scope's size.
    explicit ScreenSizeScope(ScreenSize size) : previous_(ScreenMetrics::size()) { ScreenMetrics::setSize(size); }
    ~ScreenSizeScope() { ScreenMetrics::setSize(previous_); }

private:
    ScreenSize previous_;
};

// A stand-in for the options sheet: the three sections stacked as the sheet stacks them, a language
// button, and the pickers opened the way the sheet opens them.
class OptionsHost : public ViewController,
                    public TonePopupDelegate,
                    public LengthPopupDelegate,
                    public LanguagePopupDelegate {
public:
    FormatView* formatView = nullptr;
    LengthView* lengthView = nullptr;
    ToneView* toneView = nullptr;
    SelectButton* languageButton = nullptr;
    // A select button placed at a given window frame, for the pickers' anchoring.
    SelectButton* probeButton = nullptr;

    // The pickers update these buttons with the tapped title; the row-tap test checks that label
    // text after a tap.
    SelectButton* toneSelectButton() override { return toneView->selectButton(); }
    SelectButton* lengthSelectButton() override { return lengthView->selectButton(); }
    SelectButton* languageSelectButton() override { return languageButton; }

    // Configures the picker as the sheet would: custom presentation, an anchor taken from the
    // button's frame, the stored id preselected, and this host as delegate. The final else branch
    // serves LanguagePopup and any other type passed in.
    template <class Popup>
    std::shared_ptr<Popup> open(SelectButton* button) {
        auto popup = std::make_shared<Popup>();
        popup->setModalPresentationStyle(ModalPresentationStyle::custom);
        popup->setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
        // The source rect is in window coordinates, which is what the pickers place their cards
        // against.
        popup->setSourceRect(QRectF(button->mapTo(button->window(), QPoint(0, 0)), QSizeF(button->size())));
        const OptionsSumModel stored = UserDefaultService::shared().optionsSum();
        // shared_from_this needs the host to be owned by a shared_ptr, as Fixture::host is.
        auto self = std::static_pointer_cast<OptionsHost>(shared_from_this());
        if constexpr (std::is_same_v<Popup, TonePopup>) {
            popup->setIdTone(stored.tone);
            popup->setDelegate(std::static_pointer_cast<TonePopupDelegate>(self));
        } else if constexpr (std::is_same_v<Popup, LengthPopup>) {
            popup->setIdLength(stored.sumLength);
            popup->setDelegate(std::static_pointer_cast<LengthPopupDelegate>(self));
        } else {
            popup->setIdLanguage(stored.language);
            popup->setDelegate(std::static_pointer_cast<LanguagePopupDelegate>(self));
        }
        present(popup, false);
        return popup;
    }

protected:
    // Stacks three 91-point sections from y=16, separated by scaled(20). QRect::bottom() is top +
    // height - 1, hence the +1: the format section covers 16..106, so length starts at 107 + gap.
    void viewDidLoad() override {
        QWidget* root = view();
        root->setAutoFillBackground(true);
        QPalette p = root->palette();
        p.setColor(QPalette::Window, colorCream());
        root->setPalette(p);
        formatView = new FormatView(root);
        lengthView = new LengthView(root);
        toneView = new ToneView(root);
        languageButton = new SelectButton(root);
        languageButton->textLabel()->setText("Friendly");
        // The width comes from ScreenMetrics, so the screen size must be set before the view
        // loads; Fixture sets it first.
        const int w = static_cast<int>(ScreenMetrics::size().width);
        const int gap = static_cast<int>(scaled(20));
        formatView->setGeometry(0, 16, w, 91);
        lengthView->setGeometry(0, formatView->geometry().bottom() + 1 + gap, w, 91);
        toneView->setGeometry(0, lengthView->geometry().bottom() + 1 + gap, w, 91);
        // The language button sits 40 below the tone section, inset scaled(16) on each side.
        languageButton->setGeometry(static_cast<int>(scaled(16)), toneView->geometry().bottom() + 1 + gap + 40,
                                    w - static_cast<int>(2 * scaled(16)), 54);
        probeButton = new SelectButton(root);
        // At (200, 400) of the window: the screen lies below the window's status bar.
        probeButton->setGeometry(200, 400 - Window::statusBarHeight, 150, 54);
        probeButton->hide();
    }
};

// Construction order matters: screen size, then the config file and service, then waiting for the
// first config value, then the fixed lists, which overwrite whatever the empty config produced.
// The stored choice must exist before the host loads and a picker reads it.
struct Fixture {
    test::TestEnvironment env;
    std::optional<ScreenSizeScope> screen;
    std::unique_ptr<Window> window;
    std::shared_ptr<OptionsHost> host;
    RemoteConfigManagerImpl* remote = nullptr;

    explicit Fixture(ScreenSize size = {393, 852}) {
        screen.emplace(size);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the file source reads it.
        std::ofstream(env.home / "remote.json") << "{}";
        RemoteConfigService::setShared(
            std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(env.home / "remote.json")));
        remote = &RemoteConfigManagerImpl::shared();
        // A failed wait is recorded and construction carries on; advance(0) then runs work queued
        // for the current instant before the lists are pushed.
        EXPECT_TRUE(env.runUntil([&] { return remote->didGetConfigValue(); }));
        env.advance(0);
        setLists(kFormats, kLengths, kTones, kLanguages);
        UserDefaultService::shared().setOptionsSum({"f1", "l2", "t2", "vi"});
        window = std::make_unique<Window>();
        host = std::make_shared<OptionsHost>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        // The format section shows a selection only when asked, which is why the first test can
        // expect pill 0 to be selected.
        host->formatView->selectFormat("f1");
    }
    // Clears the root controller while the window still exists; members are then destroyed in
    // reverse order, host before window and the screen size restored before env.
    ~Fixture() {
        if (window) window->setRootViewController(nullptr);
    }
    // Pushes all four lists through the manager's publishers, from which the sections and pickers
    // read their rows.
    void setLists(std::vector<FormatModel> f, std::vector<LengthModel> l, std::vector<ToneModel> t,
                  std::vector<CountryModel> c) {
        remote->formatConfigPublisher.accept(std::move(f));
        remote->lengthConfigPublisher.accept(std::move(l));
        remote->toneConfigPublisher.accept(std::move(t));
        remote->countryPublisher.accept(std::move(c));
    }
    static OptionsSumModel stored() { return UserDefaultService::shared().optionsSum(); }
    // Maps the widget's origin into window coordinates and keeps its size, e.g. the probe button
    // gives (200, 400, 150, 54).
    QRect inWindow(QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }
};

// Clicks the centre of a cell on screen; a failed ASSERT here returns only from this helper, and
// the calling test goes on.
void tapCell(CollectionView* view, int index) {
    CollectionViewCell* cell = view->cellForItem(index);
    ASSERT_NE(cell, nullptr) << "no cell on screen for item " << index;
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
}

// Compares the two icons rasterized at 24x24 rather than by pointer; false when either image is
// missing.
bool showsImage(const ImageView* view, const char* name) {
    auto expected = AppImage::named(name);
    return view->image() && expected && view->image()->toImage(QSize(24, 24)) == expected->toImage(QSize(24, 24));
}

// Formats the active screen size, e.g. 393x852, for shot names; the fixture argument is not read.
QString screenTag(const Fixture& f) {
    const auto s = ScreenMetrics::size();
    (void)f;
    return QString("%1x%2").arg(s.width).arg(s.height);
}

}  // namespace

// Pills are 174 wide and 10 apart starting at 16, so the second begins at 16 + 174 + 10 = 200.
TEST(FormatView, ATappedPillIsStoredAloneAndStyledAsTheSelectedOne) {
    Fixture f;
    CollectionView* pills = f.host->formatView->formatColletionView();
    ASSERT_EQ(pills->numberOfItems(), 2);
    auto* first = dynamic_cast<OptionSummaryCell*>(pills->cellForItem(0));
    auto* second = dynamic_cast<OptionSummaryCell*>(pills->cellForItem(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->titleLabel()->text(), "Detailed");
    EXPECT_EQ(first->x(), 16);
    EXPECT_EQ(second->x(), 200) << "174 wide, 10 apart";
    EXPECT_EQ(second->width(), 174);
    EXPECT_TRUE(first->isSelected()) << "the stored format is selected when the sheet asks";

    // Only the format field changes; length, tone and language keep l2, t2 and vi.
    tapCell(pills, 1);
    EXPECT_EQ(Fixture::stored(), (OptionsSumModel{"f2", "l2", "t2", "vi"}));
    struct Look {
        OptionSummaryCell* cell;
        QColor fill;
        const char* icon;
        QColor text;
    };
    // The selected pill is ink with the select icon and cream text; the other goes bone with the
    // unselect icon and near-black text.
    for (const Look& look : {Look{second, colorInk(), "ic_select", colorCream()},
                             Look{first, colorBone(), "ic_unselect", colorNearBlack()}}) {
        EXPECT_EQ(look.cell->contentView()->backgroundColor(), look.fill);
        EXPECT_TRUE(showsImage(look.cell->selectView(), look.icon)) << look.icon;
        EXPECT_EQ(textColor(look.cell->titleLabel()), look.text);
    }
    EXPECT_EQ(pills->selectedIndex(), 1);

    // selectFormat only shows: an unknown id changes nothing, and nothing is stored.
    f.host->formatView->selectFormat("nope");
    EXPECT_EQ(pills->selectedIndex(), 1);
    f.host->formatView->selectFormat("f1");
    EXPECT_EQ(pills->selectedIndex(), 0);
    EXPECT_EQ(Fixture::stored().sumFormat, "f2");
}

// The first render shows the selected pill on ink, the second the checked length row on cream; l2
// is stored, so row 1 carries the tick.
TEST(FormatView, TheTickStandsOutOnTheSelectedBlackPillAndOnTheCreamOptionRows) {
    Fixture f;
    CollectionView* pills = f.host->formatView->formatColletionView();
    tapCell(pills, 1);
    auto* selected = dynamic_cast<OptionSummaryCell*>(pills->cellForItem(1));
    ASSERT_NE(selected, nullptr);
    const QImage pillShot = test::renderShot(f.window.get(), colorCream());
    test::saveShot(pillShot, "options-format-pill-tick");
    std::shared_ptr<LengthPopup> popup = f.host->open<LengthPopup>(f.host->lengthView->selectButton());
    // Waits for the card to finish growing so the rendered row is at full size.
    f.env.advance(OptionPopup::openSeconds);
    auto* rows = popup->view()->findChild<CollectionView*>();
    ASSERT_NE(rows, nullptr);
    auto* checked = dynamic_cast<OptionnalCell*>(rows->cellForItem(1));
    ASSERT_TRUE(checked && checked->iconSelectImageView()->isVisible());
    const QImage rowShot = test::renderShot(f.window.get(), colorCream());
    test::saveShot(rowShot, "options-length-row-tick");

    // The tick as a whole is seen, not only its check: the pixels at least 3:1 against what is
    // around it span the width and height of its disc (14 of the icon's 24).
    struct Place {
        const char* name;
        const QImage& shot;
        ImageView* tick;
        QColor around;
    };
    for (const Place& place : {Place{"the selected pill", pillShot, selected->selectView(), colorInk()},
                               Place{"the checked option row", rowShot, checked->iconSelectImageView(), colorCream()}}) {
        SCOPED_TRACE(place.name);
        const test::RenderedMark mark = test::renderedMark(place.shot, f.window.get(), place.tick);
        EXPECT_EQ(mark.background, place.around);
        EXPECT_GE(mark.contrast, 3.0) << mark.describe();
        // 0.58 is roughly the disc's 14 of 24 pixels (0.583), so only the whole disc passes, not
        // the check alone.
        EXPECT_GE(mark.standingOut.width(), 0.58) << mark.describe();
        EXPECT_GE(mark.standingOut.height(), 0.58) << mark.describe();
    }
}

// Runs on both screen sizes; each gets a fresh Fixture, so the size scope and stored choice reset.
TEST(OptionSections, RenderOnBothScreens) {
    for (const ScreenSize screen : {ScreenSize{393, 852}, ScreenSize{375, 667}}) {
        Fixture f(screen);
        f.host->lengthView->selectButton()->textLabel()->setText("Medium");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // what the event loop does next
        // Each heading, gap and button fits its 91-point section.
        for (QWidget* section : {static_cast<QWidget*>(f.host->formatView), static_cast<QWidget*>(f.host->lengthView),
                                 static_cast<QWidget*>(f.host->toneView)}) {
            for (QWidget* child : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(section)) {
                    // A 91-point section spans 0..90 inclusive, so a child whose bottom() is above
                    // 90 would spill into the gap.
                    EXPECT_LE(child->geometry().bottom(), 90);
                }
            }
        }
        test::saveGalleryShot(f.window.get(), "options-sections-" + screenTag(f), Qt::white);
    }
}

// Starts from three pills, reloaded and with f1 shown selected, before the list changes under
// them.
TEST(FormatView, APillWhoseEntryLeftTheListDrawsEmptyAndStoresNothing) {
    Fixture f;
    f.remote->formatConfigPublisher.accept(
        {{"f1", "Detailed", "detail"}, {"f2", "Key Ideas", "key_idea"}, {"f3", "Outline", "detail"}});
    FormatView* section = f.host->formatView;
    section->formatColletionView()->reloadData();
    section->selectFormat("f1");
    ASSERT_EQ(section->formatColletionView()->numberOfItems(), 3);

    // A realtime update shrinks the list; the open sheet does not reload its pills.
    f.remote->formatConfigPublisher.accept({{"f1", "Detailed", "detail"}});
    // Pill 1 still shows but its entry has left the list, so nothing is stored and f1 stays.
    tapCell(section->formatColletionView(), 1);
    EXPECT_EQ(Fixture::stored().sumFormat, "f1");
    EXPECT_EQ(section->formatColletionView()->selectedIndex(), 0) << "the stored pill shows selected again";
    // Asks the section's data source directly for item 2, which is still on screen but now past
    // the end of the list, so its title is empty.
    auto* stale = dynamic_cast<OptionSummaryCell*>(section->cellForItem(*section->formatColletionView(), 2));
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->titleLabel()->text(), "");

    // An empty list: no pills, and selecting does nothing.
    f.remote->formatConfigPublisher.accept({});
    section->formatColletionView()->reloadData();
    EXPECT_EQ(section->formatColletionView()->numberOfItems(), 0);
    section->selectFormat("f1");
    // With no items no index is selected, and the stored format remains f1.
    EXPECT_EQ(section->formatColletionView()->selectedIndex(), std::nullopt);
    EXPECT_EQ(Fixture::stored().sumFormat, "f1");
}

TEST(OptionSections, ShowQuickUntilSetAndHandOnThrottledTaps) {
    Fixture f;
    for (OptionSectionView* section : {static_cast<OptionSectionView*>(f.host->lengthView),
                                       static_cast<OptionSectionView*>(f.host->toneView)}) {
        EXPECT_EQ(section->selectButton()->textLabel()->text(), "Quick");
        // The button spans 393 - 2 * 16 = 361 points and sits 12 below the title.
        EXPECT_EQ(section->selectButton()->geometry(), QRect(16, section->titleLabel()->height() + 12, 361, 54));
        int taps = 0;
        section->tapButtonAction = [&] { ++taps; };
        // Three clicks at once: the first acts immediately and the rest fall inside the 300 ms
        // window.
        for (int i = 0; i < 3; ++i) QTest::mouseClick(section->selectButton(), Qt::LeftButton);
        EXPECT_EQ(taps, 1) << "the first tap acts at once";
        f.env.advance(0.3);
        // The trailing tap fires when the window ends, giving two actions for three clicks.
        EXPECT_EQ(taps, 2) << "of the taps within 300 ms only the last acts, when they end";
    }
    EXPECT_EQ(f.host->lengthView->titleLabel()->text(), "Summary Length");
    EXPECT_EQ(f.host->toneView->titleLabel()->text(), "Tone");

    LoadingView loading;
    loading.resize(393, 852);
    layoutIfNeeded(&loading);
    EXPECT_EQ(loading.loadingSearchIndicator()->size(), QSize(60, 60));
    // Centred horizontally: 393 / 2 = 196.5, so within one point of 196.
    EXPECT_NEAR(loading.loadingSearchIndicator()->geometry().center().x(), 196, 1);
    // The indicator is not animating right after layout.
    EXPECT_FALSE(loading.loadingSearchIndicator()->isAnimating());
}

// The probe button is used for every picker so that each card's anchor is the same known frame.
TEST(OptionPopups, CardsHangAtTheTappedButtonAndGrowFromTheirCorner) {
    struct Case {
        const char* picker;
        ScreenSize screen;
        QSize card;
        int trailing;
        int top;     // -1: anchored by the bottom
        int bottom;  // -1: anchored by the top
    };
    const Case cases[] = {
        {"tone", {393, 852}, {250, 292}, 329, 455, -1},
        {"length", {393, 852}, {220, 170}, 350, 455, -1},
        {"language", {393, 852}, {220, 300}, 329, -1, 410},
        // Below its button it would run past the window's bottom: it rises to 8 above it.
        {"tone", {375, 667}, {250, 230}, 330, 667 - 8 - 230, -1},
        {"length", {375, 667}, {220, 170}, 350, 455, -1},
        {"language", {375, 667}, {210, 286}, 330, -1, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picker) + " " + std::to_string(int(c.screen.width)));
        Fixture f(c.screen);
        SelectButton* probe = f.host->probeButton;
        ASSERT_EQ(f.inWindow(probe), QRect(200, 400, 150, 54));
        std::shared_ptr<OptionPopup> popup;
        const std::string which = c.picker;
        if (which == "tone") popup = f.host->open<TonePopup>(probe);
        if (which == "length") popup = f.host->open<LengthPopup>(probe);
        if (which == "language") popup = f.host->open<LanguagePopup>(probe);
        ASSERT_EQ(f.host->presentedViewController(), popup.get());
        EXPECT_EQ(f.inWindow(popup->view()), QRect(QPoint(0, 0), f.window->size())) << "covers the window";

        // The box is the card's frame in window coordinates; width, height and right edge are
        // checked within one point.
        const QRect box = f.inWindow(popup->containerView());
        EXPECT_NEAR(box.width(), c.card.width(), 1);
        EXPECT_NEAR(box.height(), c.card.height(), 1);
        EXPECT_NEAR(box.x() + box.width(), c.trailing, 1);
        if (c.top >= 0) {
            EXPECT_EQ(box.y(), c.top);
        } else {
            EXPECT_NEAR(box.y() + box.height(), c.bottom, 1);
        }

        // Collapsed in its corner, then grown to the box over 0.3 s.
        const QRect collapsed = popup->frameView()->geometry();
        EXPECT_LE(collapsed.width() + collapsed.height(), 1);
        EXPECT_NEAR(collapsed.x(), c.card.width(), 1);
        // The collapsed frame sits at the anchored corner: top-right (card width, 0) when hung
        // below, bottom-right (card width, card height) when raised.
        EXPECT_NEAR(collapsed.y(), c.top >= 0 ? 0 : c.card.height(), 1);
        f.env.advance(OptionPopup::openSeconds);
        // After openSeconds the frame fills the box exactly, with its origin at the card's own
        // top-left.
        EXPECT_EQ(popup->frameView()->geometry(), QRect(QPoint(0, 0), box.size()));
    }
}

TEST(OptionPopups, ARowTapStoresItsIdSetsTheHostsLabelAndClosesIntoTheCorner) {
    struct Case {
        const char* picker;
        int checkedRow;  // the stored choice {f1, l2, t2, vi} is row 1 of each list
        QString tappedTitle;
        OptionsSumModel after;
    };
    const Case cases[] = {
        {"tone", 1, "Witty", {"f1", "l2", "t3", "vi"}},
        {"length", 1, "Long", {"f1", "l3", "t2", "vi"}},
        {"language", 1, "French", {"f1", "l2", "t2", "fr"}},
    };
    // Six runs, three pickers on two screens, each with a fresh Fixture so the stored choice
    // starts again at {f1, l2, t2, vi}.
    for (const ScreenSize screen : {ScreenSize{393, 852}, ScreenSize{375, 667}})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picker) + " " + std::to_string(int(screen.width)));
        Fixture f(screen);
        const std::string which = c.picker;
        std::shared_ptr<OptionPopup> popup;
        SelectButton* label = nullptr;
        if (which == "tone") popup = f.host->open<TonePopup>(label = f.host->toneView->selectButton());
        if (which == "length") popup = f.host->open<LengthPopup>(label = f.host->lengthView->selectButton());
        if (which == "language") popup = f.host->open<LanguagePopup>(label = f.host->languageButton);
        f.env.advance(OptionPopup::openSeconds);
        auto* rows = popup->view()->findChild<CollectionView*>();
        ASSERT_NE(rows, nullptr);
        // Only rows on screen are checked; a long list such as the languages may show fewer rows
        // than it has.
        const int shown = static_cast<int>(rows->visibleCells().size());
        ASSERT_GE(shown, 3);
        for (int i = 0; i < shown; ++i) {
            auto* row = dynamic_cast<OptionnalCell*>(rows->cellForItem(i));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->iconSelectImageView()->isVisible(), i == c.checkedRow) << i;
            // Only the list's last row hides its separator line.
            EXPECT_EQ(row->lineView()->isVisible(), i != rows->numberOfItems() - 1) << i;
        }
        test::saveGalleryShot(f.window.get(), QString("options-%1-picker-%2").arg(c.picker, screenTag(f)), Qt::white);

        tapCell(rows, 2);
        EXPECT_EQ(Fixture::stored(), c.after);
        EXPECT_EQ(label->textLabel()->text(), c.tappedTitle);
        // Just before closeSeconds the picker is still presented; the last 0.01 completes the
        // close.
        f.env.advance(OptionPopup::closeSeconds - 0.01);
        EXPECT_EQ(f.host->presentedViewController(), popup.get()) << "still shrinking";
        f.env.advance(0.01);
        const QSize shrunk = popup->frameView()->size();
        EXPECT_LE(shrunk.width() + shrunk.height(), 1) << "back in its corner";
        EXPECT_EQ(f.host->presentedViewController(), nullptr);
    }
}

// Escape goes to the focused widget, or to the window when nothing has focus.
TEST(OptionPopups, EscapeClosesTheOpenPickerAsATapBesideItsCardDoes) {
    for (const std::string which : {"tone", "length", "language"}) {
        SCOPED_TRACE(which);
        Fixture f;
        std::shared_ptr<OptionPopup> popup;
        if (which == "tone") popup = f.host->open<TonePopup>(f.host->toneView->selectButton());
        if (which == "length") popup = f.host->open<LengthPopup>(f.host->lengthView->selectButton());
        if (which == "language") popup = f.host->open<LanguagePopup>(f.host->languageButton);
        f.env.advance(OptionPopup::openSeconds);
        ASSERT_EQ(f.host->presentedViewController(), popup.get());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(f.window.get()),
                        Qt::Key_Escape);
        // Waits past the close animation with margin, so a late close would still be seen.
        f.env.advance(OptionPopup::closeSeconds + 0.35);
        EXPECT_EQ(f.host->presentedViewController(), nullptr);
        EXPECT_EQ(Fixture::stored(), (OptionsSumModel{"f1", "l2", "t2", "vi"})) << "nothing chosen";
    }
}

// Each part uses its own picker on the same Fixture, so the stored choice carries over between
// them.
TEST(OptionPopups, ShrunkOrEmptyListsAndAGoneHostNeverFail) {
    Fixture f;
    // Three tones while the picker opens, one left when the third row is tapped.
    auto tone = f.host->open<TonePopup>(f.host->toneView->selectButton());
    f.env.advance(OptionPopup::openSeconds);
    CollectionView* rows = tone->toneCollectionView();
    ASSERT_EQ(rows->numberOfItems(), 3);
    // The list shrinks while the picker is open and is not reloaded, so row 2 stays on screen with
    // no entry behind it.
    f.remote->toneConfigPublisher.accept({{"t1", "Friendly", "friendly"}});
    tapCell(rows, 2);
    f.env.advance(1);
    // The tap on the missing row stores nothing, and the tone button keeps its earlier "Quick".
    EXPECT_EQ(Fixture::stored().tone, "t2");
    EXPECT_EQ(f.host->toneView->selectButton()->textLabel()->text(), "Quick");
    EXPECT_EQ(f.host->presentedViewController(), tone.get()) << "a missing row does not close the picker";
    // The picker's data source gives row 2 an empty title and a hidden tick.
    auto* missing = dynamic_cast<OptionnalCell*>(tone->cellForItem(*rows, 2));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->titleLabel()->text(), "");
    EXPECT_TRUE(missing->iconSelectImageView()->isHidden());

    // Only the dimmed area closes; two taps within 300 ms close once.
    QTest::mouseClick(tone->opaticyButton(), Qt::LeftButton, {}, QPoint(20, 20));
    // The second click falls within 300 ms of the first, so the picker closes once; one second
    // covers the close.
    QTest::mouseClick(tone->opaticyButton(), Qt::LeftButton, {}, QPoint(20, 20));
    f.env.advance(1);
    EXPECT_EQ(f.host->presentedViewController(), nullptr);
    EXPECT_EQ(Fixture::stored().tone, "t2");

    // An empty list opens an empty card.
    f.remote->lengthConfigPublisher.accept({});
    auto length = f.host->open<LengthPopup>(f.host->lengthView->selectButton());
    f.env.advance(OptionPopup::openSeconds);
    EXPECT_EQ(length->lengthCollectionView()->numberOfItems(), 0);
    // The card keeps its 220x170 size with no rows.
    EXPECT_EQ(length->frameView()->size(), QSize(220, 170));
    test::saveGalleryShot(f.window.get(), "options-length-picker-empty", Qt::white);
    length->closePicker();
    f.env.advance(OptionPopup::closeSeconds);

    // The host is gone when a row is tapped: the choice is still stored and the picker closes.
    auto language = std::make_shared<LanguagePopup>();
    language->setModalPresentationStyle(ModalPresentationStyle::custom);
    language->setSourceRect(QRectF(16, 500, 361, 54));
    {
        // The only owner of this host ends at the block's close, so the picker's delegate is gone
        // before any tap.
        auto gone = std::make_shared<OptionsHost>();
        language->setDelegate(std::static_pointer_cast<LanguagePopupDelegate>(gone));
    }
    // Presented on the fixture's host, which is not the picker's delegate.
    f.host->present(language, false);
    f.env.advance(OptionPopup::openSeconds);
    // Row 0 is English, so "en" is stored even though no delegate is left to set a label.
    tapCell(language->languageCollectionView(), 0);
    f.env.advance(OptionPopup::closeSeconds);
    EXPECT_EQ(Fixture::stored().language, "en");
    EXPECT_EQ(f.host->presentedViewController(), nullptr);
}
