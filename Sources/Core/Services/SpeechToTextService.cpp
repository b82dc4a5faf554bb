/*
 * Builds the service with the recogniser the platform gives for en-US; here there is none, so it
 * is never the recogniser's delegate.
 */
#include "SpeechToTextService.h"

namespace vireloom {

SpeechToTextService::SpeechToTextService() : speechRecognizer_(recognizerFor(localeIdentifier)) {
    isRecognizerDelegate_ = speechRecognizer_.has_value();
}

std::optional<SpeechToTextService::SpeechRecognizer> SpeechToTextService::recognizerFor(const std::string& locale) {
    (void)locale;
    return std::nullopt;
}

}  // namespace vireloom
