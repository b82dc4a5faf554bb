/*
 * Exercises APIClient's speech predictions against a scripted local DevBackend, in the virtual
 * time of the test environment's scheduler. SpeechFixture starts the backend, points
 * VIRELOOM_SPEECH_BASE_URL at it, and gives each test a SpeechCompletion that records into a
 * shared Outcome. Tests queue replies per path, start a creation or a poll, then alternate moving
 * the clock with settling until the completion fires, and read back the requests the backend
 * logged. TearDown checks that neither key reached the console.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Audio/AudioDevice.h"
#include "DevBackend.h"
#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Network/APIClient.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// What one SpeechCompletion delivered: audio or an error, how many times it was called (every test
// expects exactly one), and whether every call ran on the scheduler's thread.
struct Outcome {
    std::optional<std::vector<unsigned char>> audio;
    std::optional<AppError> error;
    int calls = 0;
    bool onMain = true;
};

// Seconds of audio SDL2_mixer finds in MP3 bytes (0 when it cannot decode them).
double mp3Duration(const std::vector<unsigned char>& bytes) {
    // -1 when no audio device opens, which keeps it apart from undecodable bytes, which give 0.
    if (!AudioDevice::activate()) return -1;
    double seconds = 0;
    if (Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)) {
        seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
    }
    return seconds;
}

struct SpeechFixture : ::testing::Test {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;

    void SetUp() override {
        // Speech calls given no URL, such as pollPrediction, reach the backend through the
        // variable set next; the unreachable-server test repoints it to show this.
        ASSERT_TRUE(backend.start());
        ::setenv("VIRELOOM_SPEECH_BASE_URL", backend.baseURL().c_str(), 1);
        lastApiError.reset();
    }
    // Both the literal "KEY" most tests pass and DevBackend's own key are checked, so a key
    // written into any log line fails the test that printed it.
    void TearDown() override {
        ::unsetenv("VIRELOOM_SPEECH_BASE_URL");
        EXPECT_FALSE(console.contains("KEY")) << "the key never reaches the console";
        EXPECT_FALSE(console.contains(DevBackend::kSpeechKey));
    }

    // The Outcome is held by shared_ptr in both the callback and the test, so it lives as long as
    // either; this is captured to reach env.scheduler.
    std::shared_ptr<Outcome> completion(APIClient::SpeechCompletion& out) {
        auto o = std::make_shared<Outcome>();
        out = [this, o](std::optional<std::vector<unsigned char>> audio, std::optional<AppError> error) {
            o->onMain = o->onMain && env.scheduler->isCurrentThread();
            o->audio = std::move(audio);
            o->error = std::move(error);
            ++o->calls;
        };
        return o;
    }
    std::size_t polls(const std::string& id) const { return backend.requests("/v1/predictions/" + id).size(); }
    // Lets replies in flight arrive and be handled, without moving the clock.
    void settle() { ASSERT_TRUE(env.settle()); }
    // Moves virtual time in `step`s until the prediction completes.
    void runToEnd(const std::shared_ptr<Outcome>& out, double step = 1.5, double limit = 700) {
        // Settles before the first step so a reply already in flight is handled at the starting
        // time, not after a tick.
        settle();
        // Stops at the first completion or once virtual time reaches limit; with the defaults from
        // a zero start that is at most 467 steps, since 700 / 1.5 is about 466.7.
        while (out->calls == 0 && env.scheduler->elapsed() < limit) {
            env.advance(step);
            settle();
        }
        EXPECT_EQ(out->calls, 1);
    }
    // Every scripted status reply carries id "p", whatever prediction path serves it; extra keys
    // such as "output" or "error" ride along beside it.
    static ScriptedReply status(const std::string& s, json extra = json::object()) {
        extra["id"] = "p";
        extra["status"] = s;
        return ScriptedReply::json(200, extra.dump());
    }
};

}  // namespace

TEST_F(SpeechFixture, CreationPostsTheRequestWithTheBearerKey) {
    const SpeechConfigModel voice{"v", 0, 1, 0.5f, 0.75f};
    auto request = APIClient::makeSpeechRequest(2, "T", "C", voice, "en");
    // The chapter index counts from 0, so 2 is spoken as "Chapter 3", and an empty content still
    // leaves the trailing comma.
    EXPECT_EQ(APIClient::makeSpeechRequest(2, "T", "", voice, "en").input.prompt, "Chapter 3,T,");
    auto noSpeed = request;
    noSpeed.input.speed.reset();
    // A reset speed is left out of the JSON rather than written as null, and decoding that text
    // gives back an equal request.
    EXPECT_FALSE(json::parse(*encodeJsonText(noSpeed))["input"].contains("speed"));
    EXPECT_EQ(decodeJsonText<ReplicateRequest>(*encodeJsonText(noSpeed)), noSpeed);

    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p1","status":"starting"})"));
    backend.enqueue("/v1/predictions/p1", status("failed"));
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    ASSERT_TRUE(APIClient::createPrediction(request, backend.predictionURL(), "KEY", done));
    runToEnd(out);
    auto created = backend.requests("/v1/predictions").at(0);
    EXPECT_EQ(created.method, "POST");
    EXPECT_EQ(json::parse(created.body), json::parse(R"({"input":{"prompt":"Chapter 3,T,C","voice":"v","speed":1,"style":0,
        "stability":0.5,"language_code":"en","similarity_boost":0.75}})"));
    EXPECT_EQ(created.header("Authorization"), "Bearer KEY");
    EXPECT_EQ(created.header("Content-Type"), "application/json");
    EXPECT_EQ(polls("p1"), 1u) << "polling starts at once, without urls in the reply";

    // Nothing to say: nothing sent. No endpoint or no key: the creation failure, nothing sent.
    backend.clearRequests();
    request.input.prompt.clear();
    // An empty prompt is refused at once with false.
    EXPECT_FALSE(APIClient::createPrediction(request, backend.predictionURL(), "KEY", done));
    request.input.prompt = "Chapter 1,T,C";
    // An empty endpoint, an endpoint on another host and an empty key are each accepted with true,
    // yet each ends in exactly one error completion, and none of them reaches this backend.
    for (auto [endpoint, key] : {std::pair<std::string, std::string>{"", "KEY"}, {"http://example.com/v1/predictions", "KEY"},
                                 {backend.predictionURL(), ""}}) {
        auto failed = completion(done);
        EXPECT_TRUE(APIClient::createPrediction(request, endpoint, key, done));
        env.runUntil([&] { return failed->calls > 0; });
        EXPECT_EQ(failed->calls, 1);
        EXPECT_TRUE(failed->error);
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(SpeechFixture, PollsEveryOneAndAHalfSecondsThenDownloadsTheAudioWithoutTheKey) {
    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p1","status":"starting"})"));
    // Two polls that are not finished yet, then a success whose output URL is served by the same
    // backend.
    backend.enqueue("/v1/predictions/p1", status("starting"));
    backend.enqueue("/v1/predictions/p1", status("processing"));
    backend.enqueue("/v1/predictions/p1", status("succeeded", {{"output", backend.baseURL() + "/v1/files/p1.mp3"}}));
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    const SpeechConfigModel voice{"v", 0, 1, 0.5f, 0.75f};
    ASSERT_TRUE(APIClient::createPrediction(APIClient::makeSpeechRequest(0, "T", "C", voice, "en"),
                                            backend.predictionURL(), "KEY", done));

    std::vector<double> pollTimes;
    const double start = env.scheduler->elapsed();
    // Polls are seen after each step; a reply fast enough to be handled while the clock is moved is seen
    // after that step, at the time the clock stopped at (each poll's due time is a whole step).
    for (;;) {
        settle();
        while (pollTimes.size() < polls("p1")) pollTimes.push_back(env.scheduler->elapsed() - start);
        if (out->calls != 0 || env.scheduler->elapsed() - start >= 10) break;
        env.advance(0.25);
    }
    ASSERT_EQ(pollTimes.size(), 3u);
    EXPECT_NEAR(pollTimes[0], 0.0, 1e-3);
    EXPECT_NEAR(pollTimes[1], 1.5, 1e-3);
    EXPECT_NEAR(pollTimes[2], 3.0, 1e-3);
    // Polls use the "Token" scheme, unlike the creation's "Bearer".
    for (auto& poll : backend.requests("/v1/predictions/p1")) EXPECT_EQ(poll.header("Authorization"), "Token KEY");
    auto downloads = backend.requests("/v1/files/p1.mp3");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_FALSE(downloads[0].header("Authorization"));

    ASSERT_EQ(out->calls, 1);
    ASSERT_TRUE(out->audio) << out->error->localizedDescription();
    EXPECT_TRUE(out->onMain);
    // The bytes must decode as MP3 with a positive length, not merely be non-empty.
    EXPECT_GT(mp3Duration(*out->audio), 0.0);
}

TEST_F(SpeechFixture, AConfigurationServerHoldingItsRepliesDelaysNoStepOfTheSpeechExchange) {
    // Whatever the world's setting up left in flight has ended: the configuration's requests are then
    // all that is counted as out.
    ASSERT_TRUE(env.runUntil([] { return HttpClient::unfinishedRequests() == 0; }));
    // Two fetches, each answered only after 30 s.
    DevBackend config;
    ASSERT_TRUE(config.start());
    auto held = ScriptedReply::json(200, R"({"a":"1"})");
    held.delay = 30;
    for (int i = 0; i < 2; ++i) config.enqueue("/remote-config", held);
    auto service = std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(config.baseURL() + "/remote-config"));
    service->setConfigSettings({0});
    int fetched = 0;
    for (int i = 0; i < 2; ++i) service->fetch(0, [&](RemoteConfigFetchStatus, std::optional<AppError>) { ++fetched; });
    // Both fetches must be out at once, or the count taken next would miss one.
    ASSERT_TRUE(env.runUntil([&] { return config.requests("/remote-config").size() == 2; })) << "both wait at once";
    const int configRequests = HttpClient::unfinishedRequests();

    // What the speech exchange sent has been answered and handled; only the configuration is still out.
    auto speechSettled = [&] {
        // Becomes true once the utility scheduler has run the task scheduled on the next line.
        auto queueFree = std::make_shared<std::atomic<bool>>(false);
        sharedSchedulers().utility->schedule([queueFree] { *queueFree = true; });
        return env.runUntil([&] {
            // All three must hold together: the marker ran, no HTTP request beyond the
            // configuration's baseline is out, and the test scheduler reports no work due.
            return *queueFree && HttpClient::unfinishedRequests() <= configRequests && !env.scheduler->hasWorkDue();
        }, 10);
    };
    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p1","status":"starting"})"));
    backend.enqueue("/v1/predictions/p1", status("processing"));
    backend.enqueue("/v1/predictions/p1", status("succeeded", {{"output", backend.baseURL() + "/v1/files/p1.mp3"}}));
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    const double start = env.scheduler->elapsed();
    ASSERT_TRUE(APIClient::createPrediction(APIClient::makeSpeechRequest(0, "T", "C", {}, "en"), backend.predictionURL(),
                                            "KEY", done));
    std::vector<double> pollTimes;
    for (;;) {
        // Twice: a reply that landed while the first marker waited is handled before the second one runs.
        ASSERT_TRUE(speechSettled() && speechSettled()) << "a step of the speech exchange waits behind the configuration";
        // As above: a poll answered while the clock moved is seen after that step.
        while (pollTimes.size() < polls("p1")) pollTimes.push_back(env.scheduler->elapsed() - start);
        if (out->calls != 0 || env.scheduler->elapsed() - start >= 10) break;
        env.advance(0.25);
    }
    ASSERT_EQ(out->calls, 1);
    ASSERT_TRUE(out->audio) << out->error->localizedDescription();
    ASSERT_EQ(pollTimes.size(), 2u);
    EXPECT_NEAR(pollTimes[0], 0.0, 1e-3);
    EXPECT_NEAR(pollTimes[1], 1.5, 1e-3);
    EXPECT_NEAR(env.scheduler->elapsed() - start, 1.5, 1e-3) << "downloaded as soon as it succeeded";
    EXPECT_EQ(backend.requests("/v1/files/p1.mp3").size(), 1u);
    EXPECT_EQ(fetched, 0) << "the configuration is still on its way";
}

TEST_F(SpeechFixture, EachWayAPredictionEndsGivesOneCompletionWithItsError) {
    // A reply the server cuts off after sending its headers.
    auto broken = ScriptedReply::json(200, R"({"status":"processing"})");
    broken.action = ScriptedReply::Action::AbortAfterHeaders;
    // A 404 HTML page, queued once at /missing.mp3, so only one download can get it.
    auto page = ScriptedReply::json(404, "<html>Not Found</html>");
    page.contentType = "text/html";
    // One ending: the prediction id to poll, the replies queued for it in order, the error code
    // expected and how many polls it should take.
    struct Case {
        const char* id;
        std::vector<ScriptedReply> replies;
        int code;
        std::size_t polls;
    };
    const std::string missing = backend.baseURL() + "/missing.mp3";
    // "a1" polls twice because its capitalised "Succeeded" is not read as success and nothing is
    // downloaded for it; "a6" (output as a list) and "a7" (an ftp URL) download nothing; "a8"
    // alone fetches the 404 page; "../x" sends no request at all.
    const std::vector<Case> cases = {
        {"a1", {status("Succeeded", {{"output", missing}}), status("failed")}, -4, 2},
        {"a2", {status("failed", {{"error", "voice not found"}})}, -4, 1},
        {"a3", {ScriptedReply::json(200, R"({"detail":"x"})")}, -2, 1},
        {"a4", {ScriptedReply::json(200, R"([1])")}, -2, 1},
        {"a5", {broken}, -1, 1},
        {"a6", {status("succeeded", {{"output", {missing}}})}, -3, 1},
        {"a7", {status("succeeded", {{"output", "ftp://example.com/a.mp3"}})}, -3, 1},
        {"a8", {status("succeeded", {{"output", missing}})}, -3, 1},
        {"../x", {}, -1, 0},
    };
    backend.enqueue("/missing.mp3", page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (const auto& r : c.replies) backend.enqueue(std::string("/v1/predictions/") + c.id, r);
        APIClient::SpeechCompletion done;
        auto out = completion(done);
        // Starts at polling with no creation, so the queued replies are the only answers.
        APIClient::pollPrediction(c.id, "KEY", done);
        runToEnd(out);
        ASSERT_TRUE(out->error);
        EXPECT_EQ(out->error->domain, "");
        EXPECT_EQ(out->error->code, c.code);
        EXPECT_EQ(polls(c.id), c.polls);
    }
    EXPECT_TRUE(backend.requests("/v1/predictions/../x").empty());
    EXPECT_EQ(backend.requests("/missing.mp3").size(), 1u) << "the list output and the ftp output fetch nothing";

    // A creation reply without "status" is the decode failure; nothing is polled.
    backend.clearRequests();
    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p9"})"));
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    APIClient::createPrediction(APIClient::makeSpeechRequest(0, "T", "C", {}, "en"), backend.predictionURL(), "KEY", done);
    runToEnd(out);
    EXPECT_EQ(out->error, HttpError::cannotDecode());
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(SpeechFixture, AFailedTransferReadsAsThePhoneSaysItNotAsABareCode) {
    DevBackend gone;
    ASSERT_TRUE(gone.start());
    ::setenv("VIRELOOM_SPEECH_BASE_URL", gone.baseURL().c_str(), 1);
    // Stopped after its URL is taken, so that URL now refuses connections.
    gone.stop();
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    APIClient::pollPrediction("p1", "KEY", done);
    ASSERT_TRUE(env.runUntil([&] { return out->calls == 1; }));
    ASSERT_TRUE(out->error);
    EXPECT_EQ(out->error->code, -1);
    EXPECT_EQ(out->error->localizedDescription(), "Could not connect to the server.");
}

TEST_F(SpeechFixture, APredictionStillRunningAfterTenMinutesFails) {
    // The backend's own prediction handling, whose id is read below as "pred1", is set to report
    // only "processing".
    backend.setPredictionStatuses({"processing"});
    APIClient::SpeechCompletion done;
    auto out = completion(done);
    const double start = env.scheduler->elapsed();
    APIClient::createPrediction(APIClient::makeSpeechRequest(0, "T", "C", {}, "en"), backend.predictionURL(),
                                DevBackend::kSpeechKey, done);
    // Larger steps than the interval: the limit counts time, not polls.
    runToEnd(out, 30);
    EXPECT_EQ(out->error, APIClient::speechError(-4));
    // The completion lands at the first check at or past the limit, so within one 30 s step of it,
    // with 1 s to spare.
    EXPECT_GE(env.scheduler->elapsed() - start, APIClient::kPredictionTimeLimit);
    EXPECT_LT(env.scheduler->elapsed() - start, APIClient::kPredictionTimeLimit + 31);
    EXPECT_GE(polls("pred1"), 20u);
}

TEST_F(SpeechFixture, ALocalRunSpeaksThroughTheBackendNamedInTheRemoteConfiguration) {
    // The shared configuration service fetches from the backend's /remote-config, and the manager
    // is reset so it reads through that service.
    RemoteConfigService::setShared(
        std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(backend.baseURL() + "/remote-config")));
    auto& manager = RemoteConfigManagerImpl::resetSharedForTesting();
    ASSERT_TRUE(env.runUntil([&] { return manager.didGetConfigValue(); }));
    // The configuration names this backend's prediction URL and key, which requestChapterSpeech
    // then uses.
    EXPECT_EQ(manager.apiEndpointConfigValue().text2speech, backend.predictionURL());
    EXPECT_EQ(manager.apiKeyConfigValue().text2speech, DevBackend::kSpeechKey);

    APIClient::SpeechCompletion done;
    auto out = completion(done);
    // Given only the chapter index, title, text and language; where it sends and with which key
    // come from the configuration above.
    ASSERT_TRUE(APIClient::requestChapterSpeech(0, "Beginnings", "Once upon a time.", "en", done));
    runToEnd(out);
    ASSERT_TRUE(out->audio);
    EXPECT_EQ(polls("pred1"), 3u);
    auto body = json::parse(backend.requests("/v1/predictions").at(0).body);
    EXPECT_EQ(body["input"]["voice"], manager.modelConfigValue().text2speech.voice);
    EXPECT_EQ(body["input"]["prompt"], "Chapter 1,Beginnings,Once upon a time.");
}
