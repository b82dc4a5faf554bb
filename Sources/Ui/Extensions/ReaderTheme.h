#pragma once
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "Rx/Disposable.h"

class QObject;

namespace vireloom {

// The reader's three colour modes. Names are compared exactly: "Dark" or "" is no mode.
enum class ReadingMode { dark, light, old };

std::optional<ReadingMode> readingModeNamed(const QString& name);
// The same, printing "out scale <name>" for a name that is no mode.
std::optional<ReadingMode> readingModeOrLog(const QString& name);

// Every colour the reader's screens, sheets and popups take from one reading mode. Screens read
// the role they paint; no screen picks colours by mode.
struct ReaderTheme {
    QColor page;             // screen, sheet and popup backgrounds; the mode's swatch
    QColor text;             // titles, body text, outlines of text buttons, the selected swatch's mark
    QColor icon;             // line icons on the page (close, chevrons): the image's shape drawn in it
    QColor secondaryText;    // hints, times, counts, the size letters and the brightness suns
    QColor caption;          // percentages, scale marks, author lines
    QColor chapterNumber;    // the number above a chapter's title
    QColor hairline;         // the line under a screen's header
    QColor divider;          // lines between rows and above the reader's bottom bar
    QColor track;            // a slider's unfilled track, a sheet's grab indicator
    QColor progressTrack;    // the reading progress line behind its bar
    QColor fill;             // filled buttons, a slider's filled track, the mode toggle's pill
    QColor onFill;           // text on `fill`
    QColor card;             // key-idea boxes in a chapter, the popup's secondary button
    QColor keyIdea;          // a key-idea box on its own
    QColor shareCard;        // the share sheet's cards
    QColor shareButtonText;  // text on the share sheet's filled buttons
    QColor toolButton;       // the reader's bottom-bar buttons
    QColor toolMarker;       // the mode toggle's marker
    QColor optionButton;     // an unselected text-style button
    QColor playerFill;       // the audio player's played track
    QColor playerTrack;      // the audio player's remaining track
    QString playerThumb;     // the audio player's thumb image
};

const ReaderTheme& readerTheme(ReadingMode mode);
// The theme of a mode's name; none for a name that is no mode.
const ReaderTheme* readerThemeNamed(const QString& name);
// The same, printing "out scale <name>" for a name that is no mode.
const ReaderTheme* readerThemeOrLog(const QString& name);

class ModelManagerImpl;

// Every reading mode the state store publishes, the current one first, on the main scheduler, for
// as long as `owner` lives.
Disposable observeReadingMode(ModelManagerImpl& store, QObject* owner, std::function<void(const QString&)> apply);

}  // namespace vireloom
