/*
 * Talks to two services: the backend, for an access token, and a speech service that turns a
 * chapter's text into audio. The speech path runs createPrediction, then handlePredictionCreated,
 * then pollUntil and handlePredictionStatus in a loop, and ends with a download built by
 * outputDownloadRequest and checked by takeOutputDownload. Network replies come back on the main
 * scheduler. Repeat polls and the audio check run on the utility scheduler, and the result is
 * posted back to main. The key and the deadline travel from step to step in lambda captures.
 */
#include "APIClient.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Audio/AudioProbe.h"
#include "Io/AppPaths.h"
#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Io/JsonText.h"
#include "Io/LeftFiles.h"
#include "Platform/AppConfig.h"
#include "Platform/Uuid.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"

namespace vireloom {

void APIClient::fetchAccessToken(const std::string& clientId, TokenCompletion completion) {
    // backendEndpoint returns the full URL, together with the error to report when no backend base
    // is set.
    auto [url, noBackend] = AppConfig::backendEndpoint("/api/v1/auth/access-token");
    if (noBackend || !HttpClient::isAllowedUrl(url)) {
        // value_or takes the backend's own error when there is one, and otherwise the invalid-URL
        // error for a base that formed a disallowed URL.
        AppError error = noBackend.value_or(AppError{"Invalid URL", 400, ""});
        // Even this immediate failure is posted to main, as a network reply would be, instead of
        // being called in place.
        sharedSchedulers().main->schedule(
            [completion = std::move(completion), error] { completion(std::nullopt, error); });
        return;
    }
    HttpRequest request = HttpRequest::get(url);
    request.timeout = 60;
    request.maxBodyBytes = kTokenReplyLimit;
    request.header("X-Device-Id", clientId);
    HttpClient::shared().send(std::move(request), sharedSchedulers().main,
                              [completion = std::move(completion)](const HttpResponse& response) {
                                  parseAccessTokenResponse(response, completion);
                              });
}

void APIClient::parseAccessTokenResponse(const HttpResponse& response, const TokenCompletion& completion) {
    nlohmann::json json;
    // parseJson reports a transfer or JSON failure. That failure is passed on unchanged and the
    // body is not examined further.
    if (auto failure = response.parseJson(json)) return completion(std::nullopt, *failure);
    if (json.is_object()) {
        auto token = json.find("access_token");
        // Only a string counts as a token; a numeric or null access_token falls through to the
        // format error.
        if (token != json.end() && token->is_string()) return completion(token->get<std::string>(), std::nullopt);
    }
    completion(std::nullopt, AppError{"Invalid response format", 500, ""});
}

namespace {

// Posts the failure to main so that early failures in the speech path arrive the same way as
// network results.
void failOnMain(APIClient::SpeechCompletion completion, AppError error) {
    sharedSchedulers().main->schedule(
        [completion = std::move(completion), error = std::move(error)] { completion(std::nullopt, error); });
}

// Accepts only characters that std::isalnum passes, plus '_' and '-'. For example, "abc_12-x"
// passes while "../x" or "a?b" fails, so an appended id cannot reach another path or add a query.
// An empty id is refused.
bool isPlainId(const std::string& id) {
    if (id.empty()) return false;
    // Each byte is read as unsigned char because std::isalnum is undefined for negative values
    // other than EOF.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

ReplicateRequest APIClient::makeSpeechRequest(int chapterIndex, const std::string& title, const std::string& content,
                                              const SpeechConfigModel& voice, const std::string& languageCode) {
    ReplicateRequest request;
    // The chapter number is one-based: index 0 with title "Intro" and content "Hello" gives
    // "Chapter 1,Intro,Hello".
    request.input.prompt = "Chapter " + std::to_string(chapterIndex + 1) + "," + title + "," + content;
    request.input.voice = voice.voice;
    request.input.speed = voice.speed;
    request.input.style = voice.style;
    request.input.stability = voice.stability;
    // The language comes from the caller, not from the voice settings.
    request.input.language_code = languageCode;
    request.input.similarity_boost = voice.similarity_boost;
    return request;
}

bool APIClient::createPrediction(const ReplicateRequest& request, const std::string& endpoint, const std::string& key,
                                 SpeechCompletion completion) {
    // An empty prompt returns false and never calls the completion, so a caller that sees false
    // must finish on its own. Every true return means the completion will run.
    if (request.input.prompt.empty()) return false;
    // The key goes only over https, or plain http to this machine, and never to an unset endpoint.
    if (!HttpClient::isAllowedUrl(endpoint)) {
        failOnMain(std::move(completion), HttpError::invalidUrl());
        return true;
    }
    if (key.empty()) {
        failOnMain(std::move(completion), AppError{"", -1, "The speech service has no key."});
        return true;
    }
    auto body = encodeJsonText(request);
    if (!body) {
        failOnMain(std::move(completion), AppError{"", -1, "The speech request could not be encoded."});
        return true;
    }
    HttpRequest http = HttpRequest::post(endpoint, std::move(*body));
    http.timeout = 60;
    http.maxBodyBytes = kSpeechReplyLimit;
    // Creation authenticates with "Bearer"; the polls send the same key as "Token".
    http.header("Content-Type", "application/json").header("Authorization", "Bearer " + key);
    HttpClient::shared().send(std::move(http), sharedSchedulers().main,
                              [key, completion = std::move(completion)](const HttpResponse& response) {
                                  // A transport error takes precedence over the body. A body that
                                  // does not decode as ReplicateResponse becomes cannotDecode.
                                  if (response.error) return handlePredictionCreated(std::nullopt, response.error, key, completion);
                                  auto reply = decodeJsonText<ReplicateResponse>(response.body);
                                  if (!reply) return handlePredictionCreated(std::nullopt, HttpError::cannotDecode(), key, completion);
                                  handlePredictionCreated(reply, std::nullopt, key, completion);
                              });
    return true;
}

bool APIClient::requestChapterSpeech(int chapterIndex, const std::string& title, const std::string& content,
                                     const std::string& languageCode, SpeechCompletion completion) {
    auto& remote = RemoteConfigManagerImpl::shared();
    // Endpoint, key and voice settings are read from the remote config at call time, so a config
    // change applies from the next chapter requested.
    auto request = makeSpeechRequest(chapterIndex, title, content, remote.modelConfigValue().text2speech, languageCode);
    return createPrediction(request, remote.apiEndpointConfigValue().text2speech, remote.apiKeyConfigValue().text2speech,
                            std::move(completion));
}

void APIClient::handlePredictionCreated(const std::optional<ReplicateResponse>& reply,
                                        const std::optional<AppError>& error, const std::string& key,
                                        SpeechCompletion completion) {
    // value_or covers a missing reply that comes with no error, which would otherwise leave the
    // completion uncalled.
    if (error || !reply) return completion(std::nullopt, error.value_or(HttpError::cannotDecode()));
    pollPrediction(reply->id, key, std::move(completion));
}

void APIClient::pollPrediction(const std::string& id, const std::string& key, SpeechCompletion completion) {
    // The deadline is fixed once here, as the current app-clock time plus 600 s. Later rounds
    // carry it along instead of restarting the limit.
    pollUntil(id, key, std::move(completion), appClock().now() + kPredictionTimeLimit);
}

void APIClient::pollUntil(const std::string& id, const std::string& key, SpeechCompletion completion, double deadline) {
    // The poll URL is built from speechBaseURL and the id, not from the creation endpoint or the
    // reply's urls.
    const std::string url = AppConfig::speechBaseURL() + "/v1/predictions/" + id;
    // An id that fails isPlainId and a URL the client refuses both end with -1 before any request
    // is sent.
    if (!isPlainId(id) || !HttpClient::isAllowedUrl(url)) return failOnMain(std::move(completion), speechError(-1));
    HttpRequest request = HttpRequest::get(url);
    request.timeout = 60;
    request.maxBodyBytes = kSpeechReplyLimit;
    request.header("Authorization", "Token " + key);
    HttpClient::shared().send(std::move(request), sharedSchedulers().main,
                              [id, key, deadline, completion = std::move(completion)](const HttpResponse& response) {
                                  handlePredictionStatus(response, id, key, completion, deadline);
                              });
}

void APIClient::handlePredictionStatus(const HttpResponse& response, const std::string& id, const std::string& key,
                                       SpeechCompletion completion, double deadline) {
    // A reply with no body gives -1, carrying the transport error's text when there is one. The
    // HTTP status is not checked, so an error status with a JSON body still reaches the status
    // test.
    if (!response.hasBody()) return completion(std::nullopt, speechError(-1, response.error));
    auto json = JsonText::parse(response.body);
    // A body that is not a JSON object, or one without a text "status", gives -2.
    if (!json.is_object()) return completion(std::nullopt, speechError(-2));
    auto status = json.find("status");
    if (status == json.end() || !status->is_string()) return completion(std::nullopt, speechError(-2));

    // Only the exact text "succeeded" starts the download; every other text except "failed" means
    // keep waiting.
    if (*status == "succeeded") {
        auto output = json.find("output");
        // The audio comes only from https (or this machine), without the key.
        if (output == json.end() || !output->is_string() || !HttpClient::isAllowedUrl(output->get<std::string>()))
            return completion(std::nullopt, speechError(-3));
        // Streamed to a file of its own, checked and read back off the main thread.
        HttpRequest download = outputDownloadRequest(output->get<std::string>());
        // The file path is copied before the request is moved into send, because the callback
        // needs it to read and remove the file.
        auto file = download.bodyFile;
        // The reply comes back on the utility scheduler, so probing and reading up to 200 MiB
        // happen off main; only the final result is posted to main.
        HttpClient::shared().send(std::move(download), sharedSchedulers().utility,
                                  [file, completion = std::move(completion)](const HttpResponse& r) {
                                      // takeOutputDownload removes the file whatever the outcome,
                                      // so every path through this callback leaves no file behind.
                                      auto audio = takeOutputDownload(r, file);
                                      sharedSchedulers().main->schedule(
                                          [audio = std::move(audio), transport = r.error, completion] {
                                              if (audio) completion(std::move(audio), std::nullopt);
                                              // A full disk is the person's to mend: it keeps its kind.
                                              else if (transport && transport->isDiskFull()) completion(std::nullopt, transport);
                                              else completion(std::nullopt, speechError(-3, transport));
                                          });
                                  });
        return;
    }
    // A failed prediction ends polling with -4, the same code as a timeout.
    if (*status == "failed") return completion(std::nullopt, speechError(-4));
    // Still running: a prediction that never ends must not keep the caller waiting forever.
    if (appClock().now() >= deadline) return completion(std::nullopt, speechError(-4));
    // Any other status text is polled again 1.5 s later. The deadline is checked only when a reply
    // arrives, so a reply at 599.9 s still schedules one more poll, and the timeout is reported
    // about one interval plus one request after the limit.
    sharedSchedulers().utility->scheduleAfter(kPollInterval, [id, key, deadline, completion = std::move(completion)] {
        pollUntil(id, key, completion, deadline);
    });
}

HttpRequest APIClient::outputDownloadRequest(const std::string& url) {
    HttpRequest download = HttpRequest::get(url);
    // Up to three redirects are followed for the audio, while the API requests above leave this
    // setting as HttpRequest sets it.
    download.followRedirects = true;
    download.maxRedirects = 3;
    download.maxBodyBytes = kAudioDownloadLimit;
    download.timeout = kAudioIdleSeconds;
    download.lowSpeedLimit = kAudioLowSpeedFloor;
    // By the rule in the header, an announced 50 MB gives 180 + 50 × 5 = 430 s, while 100 MB would
    // give 680 s and is capped at 600 s.
    download.deadline = kAudioDeadline;
    download.deadlinePerMegabyte = kAudioSecondsPerMegabyte;
    download.deadlineLimit = kAudioDeadlineLimit;
    // A fresh UUID per download keeps parallel chapters from sharing a file. The "speech-" prefix
    // and ".download" suffix are the pattern that removeLeftDownloads matches.
    download.bodyFile = AppPaths::subfolder("Caches/Downloads") / ("speech-" + makeUuidString() + ".download");
    return download;
}

std::optional<std::vector<unsigned char>> APIClient::takeOutputDownload(const HttpResponse& response,
                                                                      const std::filesystem::path& file) {
    std::optional<std::vector<unsigned char>> audio;
    // Every check must pass: no transport error, a 2xx status, a body, an accepted content type,
    // and a file whose audio decodes. The probe reads the file on disk, so it runs before the
    // bytes are loaded.
    if (!response.error && response.status >= 200 && response.status < 300 && response.hasBody() &&
        AudioProbe::acceptableContentType(response.header("content-type")) && AudioProbe::decodesAsAudio(file)) {
        std::ifstream in(file, std::ios::binary);
        // The buffer is sized from the reported body size and the read must fill it exactly, so a
        // file shorter than that yields no audio.
        std::vector<unsigned char> bytes(response.bodySize);
        if (in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) &&
            in.gcount() == static_cast<std::streamsize>(bytes.size()))
            audio = std::move(bytes);
    }
    // Removal reports through an error code instead of throwing, so a file that is already gone
    // does not change the result.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return audio;
}

void APIClient::removeLeftDownloads() {
    // This folder must stay the same one that AppPaths::subfolder("Caches/Downloads") gives in
    // outputDownloadRequest; otherwise leftover files would never be found.
    removeLeftFiles(AppPaths::dataFolder() / "Caches/Downloads", [](const std::string& name) {
        // Only names that match the download pattern are removed, so other files in the folder are
        // left alone.
        return name.starts_with("speech-") && name.ends_with(".download");
    });
}

}  // namespace vireloom
