#pragma once
#include <QLabel>
#include <QString>
#include <memory>

#include "Framework/AnimatedValue.h"

namespace vireloom {

// A short message centred over a view: a dark rounded card with white text (always plain text),
// shown for a while and then faded out and removed.
class Toast : public QLabel {
    Q_OBJECT
public:
    // Shows `text` over `parent` for `seconds` (main scheduler), replacing a toast already there.
    static Toast* show(QWidget* parent, const QString& text, double seconds);
    // The toast over `parent` now, if any.
    static Toast* current(QWidget* parent);

    static constexpr double fadeSeconds = 0.2;

private:
    Toast(QWidget* parent, const QString& text);
    AnimatedValue fade_{1};
};

}  // namespace vireloom
