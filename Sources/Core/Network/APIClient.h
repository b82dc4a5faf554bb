#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Io/HttpRequest.h"
#include "Io/HttpResponse.h"
#include "Models/ModelConfigModel.h"
#include "Models/ReplicateRequest.h"
#include "Models/ReplicateResponse.h"
#include "Platform/AppError.h"

namespace vireloom {

// The backend's token request and the speech prediction exchange. No state; every operation is
// static. Completions run once, on the main queue.
class APIClient {
public:
    using TokenCompletion = std::function<void(std::optional<std::string> token, std::optional<AppError> error)>;
    // The audio bytes, or an error.
    using SpeechCompletion =
        std::function<void(std::optional<std::vector<unsigned char>> audio, std::optional<AppError> error)>;

    // Polling gives up after this long with error -4.
    static constexpr double kPredictionTimeLimit = 600;
    static constexpr double kPollInterval = 1.5;
    // The most a reply may carry: the token reply and each speech reply, and the chapter audio.
    static constexpr std::size_t kTokenReplyLimit = 1 << 20;
    static constexpr std::size_t kSpeechReplyLimit = 1 << 20;
    static constexpr std::size_t kAudioDownloadLimit = 200u << 20;
    // The audio download: cut when no byte moves for kAudioIdleSeconds, or when fewer than
    // kAudioLowSpeedFloor bytes a second arrive over that long (128 kbit/s: slower than the audio
    // would play, and far below what a speech service's file host sends). In all it may take
    // kAudioDeadline seconds, kAudioSecondsPerMegabyte more for each megabyte its server announces
    // (a link of 1.6 Mbit/s still brings a long chapter), yet never more than kAudioDeadlineLimit:
    // as long as a prediction may run, whatever a server announces.
    static constexpr double kAudioIdleSeconds = 60;
    static constexpr long kAudioLowSpeedFloor = 16 * 1024;
    static constexpr double kAudioDeadline = 180;
    static constexpr double kAudioSecondsPerMegabyte = 5;
    static constexpr double kAudioDeadlineLimit = 600;

    // GET <apiBaseURL>/api/v1/auth/access-token with only "X-Device-Id". No base configured gives
    // AppConfig's "no backend" error, a base that does not form an allowed URL ("Invalid URL", 400);
    // neither sends a request.
    static void fetchAccessToken(const std::string& clientId, TokenCompletion completion);
    // The token of a reply object with a text "access_token" (whatever the status), the client's
    // failure unchanged, or ("Invalid response format", 500).
    static void parseAccessTokenResponse(const HttpResponse& response, const TokenCompletion& completion);

    // The speech request of a chapter: prompt "Chapter <index + 1>,<title>,<content>", the voice
    // settings (speed always present) and the book's language id.
    static ReplicateRequest makeSpeechRequest(int chapterIndex, const std::string& title, const std::string& content,
                                              const SpeechConfigModel& voice, const std::string& languageCode);
    // POSTs `request` to `endpoint` with "Bearer <key>" and hands the decoded reply (or the failure)
    // to handlePredictionCreated. An empty prompt sends nothing and returns false. An endpoint that
    // is not https (or plain http to this machine), an empty key or a body that cannot be encoded
    // ends in the completion with an error, without a request.
    static bool createPrediction(const ReplicateRequest& request, const std::string& endpoint, const std::string& key,
                                 SpeechCompletion completion);
    // createPrediction with the remote endpoint, key and voice settings.
    static bool requestChapterSpeech(int chapterIndex, const std::string& title, const std::string& content,
                                     const std::string& languageCode, SpeechCompletion completion);

    // A failure of the creation step goes to the completion unchanged; a reply starts polling at once.
    static void handlePredictionCreated(const std::optional<ReplicateResponse>& reply,
                                        const std::optional<AppError>& error, const std::string& key,
                                        SpeechCompletion completion);
    // GET <speechBaseURL>/v1/predictions/<id> with "Token <key>", again 1.5 s after each reply until
    // the prediction succeeds (its output is downloaded to a file and checked; a download the disk has no
    // room for fails as AppError::diskFull()), fails (-4) or runs past the time limit
    // (-4). An id that is not plain ([A-Za-z0-9_-]+) gives -1 without a request.
    static void pollPrediction(const std::string& id, const std::string& key, SpeechCompletion completion);
    // The reply to one poll; `deadline` is the app-clock time after which polling stops.
    static void handlePredictionStatus(const HttpResponse& response, const std::string& id, const std::string& key,
                                       SpeechCompletion completion, double deadline);
    // The GET of a prediction's audio at `url`, with the limits above, its body streamed to a new
    // owner-only file in the app's download folder (the data folder's Caches/Downloads).
    static HttpRequest outputDownloadRequest(const std::string& url);
    // The audio of a download whose body went to `file`: a 2xx reply whose type is not text or
    // HTML and whose first frames decode; else nothing (-3 for the caller). Removes the file.
    static std::optional<std::vector<unsigned char>> takeOutputDownload(const HttpResponse& response,
                                                                        const std::filesystem::path& file);
    // Removes, on the background queue, the download files a crash or a kill left in the download folder
    // (those written before this call); a download started since is not touched.
    static void removeLeftDownloads();

    // The speech errors: empty domain, codes -1 to -4; a failed transfer lends its text.
    static AppError speechError(int code, const std::optional<AppError>& transport = std::nullopt) {
        return AppError{"", code, transport ? transport->localizedDescription() : ""};
    }

private:
    static void pollUntil(const std::string& id, const std::string& key, SpeechCompletion completion, double deadline);
};

}  // namespace vireloom
