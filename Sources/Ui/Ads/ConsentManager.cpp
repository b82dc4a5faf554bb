/*
 * Wraps the consent form in a shared singleton. gatherConsent first updates the consent
 * information, and only when that succeeds does it load and show the form if needed, passing any
 * error to the caller's completion.
 */
#include "ConsentManager.h"

#include <QWidget>
#include <memory>

#include "Desktop/ConsentForm.h"
#include "Framework/ViewController.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

ConsentManager& ConsentManager::shared() {
    static auto& instance = *new SharedInstance<ConsentManager>([] { return std::shared_ptr<ConsentManager>(new ConsentManager()); });
    return *instance;
}

bool ConsentManager::canRequestAds() const { return ConsentForm::canRequestAds(); }

void ConsentManager::gatherConsent(ViewController* screen, std::function<void(std::optional<AppError>)> completion) {
    ConsentForm::RequestParameters parameters;
    parameters.debugSettings = true;
    // Held weakly so the asynchronous update does not keep the screen alive; a screen gone by then
    // is passed on as null.
    std::weak_ptr<ViewController> weakScreen = screen ? screen->weak_from_this() : std::weak_ptr<ViewController>();
    ConsentForm::requestConsentInfoUpdate(parameters, [weakScreen, completion](std::optional<AppError> error) {
        if (error) {
            completion(error);
            return;
        }
        ConsentForm::loadAndPresentIfRequired(weakScreen.lock().get(), completion);
    });
}

}  // namespace vireloom
