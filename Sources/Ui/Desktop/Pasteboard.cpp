/*
 * Each call goes straight to the application's QClipboard with nothing cached, so a
 * QGuiApplication must exist before use.
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vireloom {

Pasteboard& Pasteboard::general() {
    static Pasteboard instance;
    return instance;
}

void Pasteboard::setString(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString Pasteboard::string() const { return QGuiApplication::clipboard()->text(); }

void Pasteboard::setImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

QImage Pasteboard::image() const { return QGuiApplication::clipboard()->image(); }

}  // namespace vireloom
