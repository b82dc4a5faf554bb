#include "Support/Ui/ScreenWorld.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPixmapCache>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "Components/Popup/NotificationPopupType.h"
#include "Desktop/AppIcons.h"
#include "Desktop/ConsentForm.h"
#include "Desktop/IdleTimer.h"
#include "Desktop/MailComposer.h"
#include "Desktop/MprisNowPlaying.h"
#include "Desktop/ShareSheet.h"
#include "Desktop/StoreReview.h"
#include "Framework/AnimatedValue.h"
#include "Framework/FrameMemory.h"
#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

namespace {
void resetScreenValues() {
    AnimatedValue::setFramesEnabled(false);
    QPixmapCache::clear();
    FrameMemory::resetForTesting();
    StoreReview::resetForTesting();
    AppIcons::resetForTesting();
    ConsentForm::setScriptForTesting(std::nullopt);
    MailComposer::setNextAnswerForTesting(std::nullopt);
    ShareSheet::setSaveLocationProviderForTesting({});
    setCurrentPopupType(NotificationPopupType::deleteBook);
}

// The lock-screen service and the screensaver switch talk to no bus unless a test gives it one of its own: never to the
// session bus of the person running the tests.
void keepOffTheSessionBus() {
    MprisNowPlaying::shared().setConnection(QDBusConnection("no-bus"));
    IdleTimer::shared().setConnection(QDBusConnection("no-bus"));
}

void closeLeftoverWindows() {
    std::vector<QPointer<QWidget>> leftovers;
    for (QWidget* widget : QApplication::topLevelWidgets()) leftovers.emplace_back(widget);
    for (auto& widget : leftovers)
        if (widget) widget->close();
    for (auto& widget : leftovers)
        if (widget) widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

void installScreenWorldHooks() {
    TestEnvironment::addHooks(
        [] {
            resetScreenValues();
            keepOffTheSessionBus();
        },
        [] {
            closeLeftoverWindows();
            resetScreenValues();
        },
        [] {
            // What the instances handed to deleteLater goes now; nothing else posted for this test
            // reaches the next one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::removePostedEvents(nullptr);
        });
}

}  // namespace vireloom::test
