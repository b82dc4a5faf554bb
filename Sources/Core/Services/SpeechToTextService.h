#pragma once
#include <optional>
#include <string>

namespace vireloom {

// What a spoken search input would hold: a recogniser for US English, slots for a recognition
// request and task, and an audio capture engine. Creating it asks for no permission and captures
// nothing; no recognition flow exists. This desktop build has no speech recogniser, so the
// recogniser slot stays empty and the engine is a capture engine that was never started.
class SpeechToTextService {
public:
    struct SpeechRecognizer {
        std::string localeIdentifier;
    };
    struct RecognitionRequest {};
    struct RecognitionTask {};
    struct AudioEngine {
        bool isRunning = false;
    };

    static constexpr const char* localeIdentifier = "en-US";

    SpeechToTextService();

    const std::optional<SpeechRecognizer>& speechRecognizer() const { return speechRecognizer_; }
    const std::optional<RecognitionRequest>& recognitionRequest() const { return recognitionRequest_; }
    const std::optional<RecognitionTask>& recognitionTask() const { return recognitionTask_; }
    const AudioEngine& audioEngine() const { return audioEngine_; }
    // Whether the service is its recogniser's delegate (only when there is a recogniser).
    bool isRecognizerDelegate() const { return isRecognizerDelegate_; }

    // The recogniser the platform offers for a locale; none on this desktop build.
    static std::optional<SpeechRecognizer> recognizerFor(const std::string& locale);

private:
    std::optional<SpeechRecognizer> speechRecognizer_;
    std::optional<RecognitionRequest> recognitionRequest_;
    std::optional<RecognitionTask> recognitionTask_;
    AudioEngine audioEngine_;
    bool isRecognizerDelegate_ = false;
};

}  // namespace vireloom
