#include "ReadingMode.h"

#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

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
    if (!mode) Console::log("out scale " + name.toStdString());
    return mode;
}

Disposable observeReadingMode(ModelManagerImpl& store, QObject* owner, std::function<void(const QString&)> apply) {
    QPointer<QObject> alive(owner);
    return store.readingModePublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([alive, apply = std::move(apply)](const std::string& mode) {
            if (alive) apply(QString::fromStdString(mode));
        });
}

void setViewAlpha(QWidget* view, double alpha) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (alpha >= 1.0) {
        if (effect) view->setGraphicsEffect(nullptr);
        view->setProperty("viewAlpha", 1.0);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
    view->setProperty("viewAlpha", alpha);
}

double viewAlpha(const QWidget* view) {
    const QVariant value = view->property("viewAlpha");
    return value.isValid() ? value.toDouble() : 1.0;
}

void paintViewBackground(QWidget* view, const QColor& color) {
    QPalette p = view->palette();
    p.setColor(QPalette::Window, color);
    view->setPalette(p);
    view->setAutoFillBackground(true);
}

}  // namespace vireloom
