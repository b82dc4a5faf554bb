/*
 * Maps a reading-mode name to one of three fixed colour sets, and passes mode changes from the
 * state store on to screens. readingModeNamed is the one place that compares the name strings.
 * readerTheme hands out references to themes built once. The Named and OrLog lookups return
 * pointers to those same objects, or null for an unknown name. observeReadingMode moves each
 * published mode onto the main scheduler before passing it on.
 */
#include "ReaderTheme.h"

#include <QPointer>

#include "Extensions/Palette.h"
#include "Platform/Console.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"

namespace vireloom {

std::optional<ReadingMode> readingModeNamed(const QString& name) {
    if (name == "dark") return ReadingMode::dark;
    if (name == "light") return ReadingMode::light;
    if (name == "old") return ReadingMode::old;
    return std::nullopt;
}

std::optional<ReadingMode> readingModeOrLog(const QString& name) {
    auto mode = readingModeNamed(name);
    // An unknown name, an empty one included, is logged and still returns none.
    if (!mode) Console::log("out scale " + name.toStdString());
    return mode;
}

namespace {

// Charcoal paper with off-white ink; the filled controls are inverted, with an off-white fill and
// near-black text on it.
ReaderTheme makeDark() {
    ReaderTheme t;
    t.page = colorCharcoal();
    t.text = colorOffWhite();
    t.icon = colorOffWhite();
    t.secondaryText = colorAsh();
    t.caption = colorAsh();
    t.chapterNumber = colorAsh();
    t.hairline = colorTextGray();
    t.divider = colorTextGray();
    t.track = colorTextGray();
    t.progressTrack = colorTextGray();
    t.fill = colorOffWhite();
    t.onFill = colorNearBlack();
    t.card = colorGraphite();
    t.keyIdea = colorTextGray();
    t.shareCard = colorGraphite();
    t.shareButtonText = colorInk();
    t.toolButton = colorTextGray();
    t.toolMarker = colorCharcoal();
    t.optionButton = colorTextGray();
    t.playerFill = colorOffWhite();
    t.playerTrack = colorTextGray();
    t.playerThumb = "thumb_slider_dark_mode";
    return t;
}

// Light and old share their ink; they differ in the paper and what sits on it.
ReaderTheme makePaper(ReadingMode mode) {
    // Light has cream paper and translucent ink for its tracks; old has aged paper, with opaque
    // linen and parchment tones in those places.
    const bool old = mode == ReadingMode::old;
    ReaderTheme t;
    t.page = old ? colorOldPaper() : colorCream();
    t.text = colorNearBlack();
    t.icon = colorNearBlack();  // the icons' own ink: they look as drawn
    t.secondaryText = colorDimGray();
    t.caption = colorTextGray();
    t.chapterNumber = old ? colorDimGray() : colorSlate();
    t.hairline = old ? colorParchment() : colorLightGray();
    t.divider = old ? colorParchment() : colorBone();
    t.track = old ? colorLinen() : withAlpha(colorNearBlack(), 0.2);
    t.progressTrack = old ? colorParchment() : withAlpha(colorNearBlack(), 0.2);
    t.fill = colorInk();
    t.onFill = colorOffWhite();
    t.card = old ? colorSand() : colorBone();
    t.keyIdea = old ? colorLinen() : colorLightGray();
    t.shareCard = old ? colorLinen() : colorBone();
    t.shareButtonText = colorOffWhite();
    t.toolButton = old ? colorSand() : colorBone();
    t.toolMarker = old ? colorLinen() : colorOffWhite();
    // Unselected option buttons on paper have no fill of their own, so the page shows through.
    t.optionButton = QColor(Qt::transparent);
    t.playerFill = colorInk();
    t.playerTrack = withAlpha(colorInk(), 0.2);
    t.playerThumb = "thumb_slider";
    return t;
}

}  // namespace

const ReaderTheme& readerTheme(ReadingMode mode) {
    // Each theme is built once, on the first call, and lives for the whole process, so the
    // references returned stay valid.
    static const ReaderTheme dark = makeDark();
    static const ReaderTheme light = makePaper(ReadingMode::light);
    static const ReaderTheme old = makePaper(ReadingMode::old);
    switch (mode) {
        case ReadingMode::dark: return dark;
        case ReadingMode::light: return light;
        case ReadingMode::old: return old;
    }
    // Reached only for a value outside the enum's three members; it falls back to light.
    return light;
}

const ReaderTheme* readerThemeNamed(const QString& name) {
    const auto mode = readingModeNamed(name);
    return mode ? &readerTheme(*mode) : nullptr;
}

const ReaderTheme* readerThemeOrLog(const QString& name) {
    const auto mode = readingModeOrLog(name);
    return mode ? &readerTheme(*mode) : nullptr;
}

Disposable observeReadingMode(ModelManagerImpl& store, QObject* owner, std::function<void(const QString&)> apply) {
    // The guard turns null once the owner is destroyed, so later modes are dropped instead of
    // reaching a dead object. The subscription itself lasts until the returned Disposable is
    // disposed.
    QPointer<QObject> alive(owner);
    return store.readingModePublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([alive, apply = std::move(apply)](const std::string& mode) {
            if (alive) apply(QString::fromStdString(mode));
        });
}

}  // namespace vireloom
