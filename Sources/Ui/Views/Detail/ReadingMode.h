#pragma once
#include <functional>
#include <optional>

#include "Rx/Disposable.h"

class QColor;
class QObject;
class QString;
class QWidget;

namespace vireloom {

// The reader's three colour modes. Names are compared exactly: "Dark" or "" is no mode.
enum class ReadingMode { dark, light, old };

std::optional<ReadingMode> readingModeNamed(const QString& name);
// The same, printing "out scale <name>" for a name that is no mode.
std::optional<ReadingMode> readingModeOrLog(const QString& name);

class ModelManagerImpl;

// Every reading mode the state store publishes, the current one first, on the main scheduler, for
// as long as `owner` lives.
Disposable observeReadingMode(ModelManagerImpl& store, QObject* owner, std::function<void(const QString&)> apply);

// A view's alpha, drawn through an opacity effect (1 removes it).
void setViewAlpha(QWidget* view, double alpha);
double viewAlpha(const QWidget* view);
// Fills a screen's or sheet's root view with `color`.
void paintViewBackground(QWidget* view, const QColor& color);

}  // namespace vireloom
