#include "AppIcons.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "Extensions/AppImage.h"

namespace vireloom {

namespace {
std::optional<QString> current;
int requests = 0;

QString previewFor(const std::optional<QString>& name) {
    // "AppIcon_N" shows as the preview "app_icon_N"; the primary icon is the first.
    if (!name || !name->startsWith("AppIcon_")) return "app_icon_1";
    return "app_icon_" + name->mid(QString("AppIcon_").size());
}
}  // namespace

bool AppIcons::supportsAlternateIcons() { return true; }

std::optional<QString> AppIcons::alternateIconName() { return current; }

namespace {
void apply(const std::optional<QString>& name) {
    // A name without artwork is refused, as the platform refuses undeclared icons.
    auto image = AppImage::named(previewFor(name));
    if (!image) return;
    current = name;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image->toImage(QSize(128, 128)))));
}
}  // namespace

void AppIcons::setAlternateIconName(const std::optional<QString>& name) {
    ++requests;
    apply(name);
}

void AppIcons::restoreChosenIcon(const QString& storedName) {
    apply(storedName.isEmpty() || storedName == "AppIcon_1" ? std::nullopt : std::optional<QString>(storedName));
}

int AppIcons::requestCount() { return requests; }

void AppIcons::resetForTesting() {
    current.reset();
    requests = 0;
}

}  // namespace vireloom
