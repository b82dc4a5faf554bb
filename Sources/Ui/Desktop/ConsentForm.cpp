/*
 * Answers the consent steps from a script kept in statics: setScriptForTesting replaces it and
 * resets the ad flag and form count, and each step answers later on the main scheduler.
 */
#include "ConsentForm.h"

#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
ConsentForm::Script& script() {
    static ConsentForm::Script s;
    return s;
}
bool gCanRequestAds = false;
int gPresentedForms = 0;

void answerLater(double delay, std::function<void()> work) {
    if (delay > 0) sharedSchedulers().main->scheduleAfter(delay, std::move(work));
    else sharedSchedulers().main->schedule(std::move(work));
}
}  // namespace

void ConsentForm::setScriptForTesting(std::optional<Script> s) {
    script() = s.value_or(Script{});
    gCanRequestAds = script().canRequestAdsBefore;
    gPresentedForms = 0;
}

int ConsentForm::presentedForms() { return gPresentedForms; }

bool ConsentForm::canRequestAds() { return gCanRequestAds; }

void ConsentForm::requestConsentInfoUpdate(const RequestParameters&, Completion completion) {
    answerLater(script().delay, [completion, error = script().updateError] { completion(error); });
}

void ConsentForm::loadAndPresentIfRequired(ViewController* screen, Completion completion) {
    (void)screen;
    // The script is copied when the step is asked, so one set before the answer arrives changes
    // nothing; a form error or ads granted after counts as a presented form.
    answerLater(0, [completion, s = script()] {
        if (s.formError || s.canRequestAdsAfter) ++gPresentedForms;
        gCanRequestAds = s.canRequestAdsAfter || s.canRequestAdsBefore;
        completion(s.formError);
    });
}

}  // namespace vireloom
