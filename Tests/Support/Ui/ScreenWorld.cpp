#include "Support/Ui/ScreenWorld.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "Platform/AnimatedValue.h"
#include "Platform/AppIcons.h"
#include "Platform/ConsentForm.h"
#include "Platform/MailComposer.h"
#include "Platform/ShareSheet.h"
#include "Platform/StoreReview.h"
#include "Support/Core/TestEnvironment.h"
#include "Views/Components/Popup/NotificationPopupType.h"

namespace vireloom::test {

namespace {
void resetScreenValues() {
    AnimatedValue::setFramesEnabled(false);
    StoreReview::resetForTesting();
    AppIcons::resetForTesting();
    ConsentForm::setScriptForTesting(std::nullopt);
    MailComposer::setNextAnswerForTesting(std::nullopt);
    ShareSheet::setSaveLocationProviderForTesting({});
    setCurrentPopupType(NotificationPopupType::deleteBook);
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
    TestEnvironment::addHooks(resetScreenValues, [] {
        closeLeftoverWindows();
        resetScreenValues();
    });
}

}  // namespace vireloom::test
