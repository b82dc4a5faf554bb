#pragma once
#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

namespace vireloom {

class ActivityIndicator;

// What a place that shows the library says while the library loads (seconds, for a large one): a
// turning spinner above "Loading your library…", centred in the sign. Clicks pass through it.
class LibraryLoadingSign : public QWidget {
    Q_OBJECT
public:
    LibraryLoadingSign(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QLabel* wordsLabel() const { return words_; }
    ActivityIndicator* indicator() const { return indicator_; }
    // Shows the sign above its siblings with the spinner turning, or hides it with the spinner still.
    void setLoading(bool on);
    // Loads `font` and draws the sign's words in it once, off screen, so that a sign made later shows
    // without the font's first load and its letters' first drawing in the pass that shows it.
    static void prepareFont(const QFont& font);

private:
    ActivityIndicator* indicator_;
    QLabel* words_;
};

}  // namespace vireloom
