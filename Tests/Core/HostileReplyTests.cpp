/*
 * Sends broken, deep, huge, slow and mislabelled replies from a local DevBackend through the app's
 * real token, chat, remote-config, speech-creation, polling and audio-download clients. Each must
 * end with its defined AppError, within bounded time and memory, and with no download file left
 * behind. JsonText cases fix the parser's depth limit, its handling of NUL bytes and byte order
 * marks, and the raw member text that config values keep. HostileFixture points both API base URLs
 * at the backend through environment variables. script queues the reply a Kind will meet, and run
 * sends that Kind's request and drives real and virtual time until its callback fires.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>

#include "DevBackend.h"
#include "Io/AppPaths.h"
#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Io/JsonText.h"
#include "Models/ResponseBookSearchModel.h"
#include "Network/APIClient.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Services/AudioFileService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/PeakMemory.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/DetailViewModel.h"

using namespace vireloom;
using nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

using test::kSanitized;

// nested(3) is "[[[1]]]"; any brackets inside inner add to the depth.
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// At 200 bytes every 0.1 s, about 2000 bytes arrive each second, so the 240000-byte body used
// below needs 120 seconds.
ScriptedReply drip(const std::string& body, std::string type = "application/json") {
    // 200 bytes every 0.1 s: fast enough for the low-speed limit, slower than any deadline here.
    ScriptedReply r = ScriptedReply::json(200, body);
    r.contentType = std::move(type);
    r.pieceInterval = 0.1;
    r.pieceSize = 200;
    return r;
}

// bytes is the whole body size: huge("ab", 4096) later arrives as exactly 4096 bytes.
ScriptedReply huge(const std::string& unit, std::size_t bytes, std::string type = "application/json") {
    ScriptedReply r = ScriptedReply::json(200, unit);
    r.contentType = std::move(type);
    r.repeatedBodyBytes = bytes;
    r.chunked = true;  // no announced length: the limit must hold while reading
    return r;
}

// calls counts callback invocations, so run can require exactly one rather than just some.
struct Outcome {
    std::optional<AppError> error;
    bool succeeded = false;
    int calls = 0;
};

// Each kind of outside reply, sent for real through the app's clients to a local backend.
struct HostileFixture : ::testing::Test {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;

    void SetUp() override {
        ASSERT_TRUE(backend.start());
        // Token checks are off here, so every Kind reaches its scripted reply without first
        // earning a token.
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        ::setenv("VIRELOOM_SPEECH_BASE_URL", backend.baseURL().c_str(), 1);
        UserDefaultService::resetSharedForTesting();
        // The config service is installed before the manager is reset, so the manager's first
        // fetch reads the backend. runUntil holds SetUp until that first value has arrived.
        RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(configSource()));
        auto& remote = RemoteConfigManagerImpl::resetSharedForTesting();
        ASSERT_TRUE(env.runUntil([&] { return remote.didGetConfigValue(); }));
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
        currentChatRequest = HttpTask();
    }
    void TearDown() override {
        // Both caps go back to 0 and the variables are removed, so a shortened deadline or a
        // redirected URL from one test never reaches the next.
        HttpClient::setDeadlineCapForTesting(0);
        setChatRequestTimeoutForTesting(0);
        ::unsetenv("VIRELOOM_API_BASE_URL");
        ::unsetenv("VIRELOOM_SPEECH_BASE_URL");
    }

    std::shared_ptr<RemoteConfigHttpSource> configSource() {
        return std::make_shared<RemoteConfigHttpSource>(backend.baseURL() + "/remote-config");
    }

    enum class Kind { token, chat, config, speechCreation, speechStatus, audio };

    // Sends one request of `kind` whose reply the backend was told to give, and waits for its end.
    Outcome run(Kind kind, double realTimeout = 60) {
        // Each callback holds its own copy of out. A callback that fires after run gave up
        // therefore writes into a live Outcome, not a gone stack frame.
        auto out = std::make_shared<Outcome>();
        auto done = [out](bool ok, std::optional<AppError> error) {
            out->succeeded = ok;
            out->error = std::move(error);
            ++out->calls;
        };
        // A speech callback counts as success exactly when it delivered audio bytes.
        auto speechDone = [done](std::optional<std::vector<unsigned char>> audio, std::optional<AppError> error) {
            done(audio.has_value(), std::move(error));
        };
        std::shared_ptr<RemoteConfigService> service;
        switch (kind) {
        case Kind::token:
            APIClient::fetchAccessToken("dev-1", [done](auto token, auto error) { done(token.has_value(), error); });
            break;
        case Kind::chat:
            sendChatRequest<ResponseBookSearchModel>({{"user", "find"}}, true, 1,
                                                     [done](auto record, auto error) { done(record.has_value(), error); });
            break;
        case Kind::config:
            // The service is kept in this local so it stays alive through the wait loop below,
            // where its fetch completes.
            service = std::make_shared<RemoteConfigService>(configSource());
            service->setConfigSettings({0});
            service->fetch(0, [done](RemoteConfigFetchStatus status, std::optional<AppError> error) {
                done(status == RemoteConfigFetchStatus::success, error);
            });
            break;
        case Kind::speechCreation:
            APIClient::createPrediction(APIClient::makeSpeechRequest(0, "T", "C", {}, "en"), backend.predictionURL(),
                                        "KEY", speechDone);
            break;
        case Kind::speechStatus:
        // Both Kinds start by polling p1; they differ only in what script queued for them.
        case Kind::audio:
            APIClient::pollPrediction("p1", "KEY", speechDone);
            break;
        }
        // Every transfer in flight lands before virtual time moves on for the polls that wait in it:
        // a slow transfer (a loaded machine, a sanitizer) never passes for a long wait.
        const auto until = Steady::now() + std::chrono::duration<double>(realTimeout);
        // settle returning false ends the loop at once. Otherwise virtual time moves 1.5 only
        // while no callback has come, so polls that wait in virtual time get their turn.
        while (out->calls == 0 && Steady::now() < until) {
            if (!env.settle(std::chrono::duration<double>(until - Steady::now()).count())) break;
            if (out->calls == 0) env.advance(1.5);
        }
        // Exactly one call: zero means the request never ended, and two means a result was
        // reported twice.
        EXPECT_EQ(out->calls, 1);
        return *out;
    }

    // Where the reply of `kind` comes from; audio is the output of a prediction that succeeded.
    void script(Kind kind, const ScriptedReply& reply) {
        switch (kind) {
        case Kind::token:
            return backend.enqueue("/api/v1/auth/access-token", reply);
        case Kind::chat:
            return backend.enqueue("/api/v1/chat", reply);
        case Kind::config:
            return backend.enqueue("/remote-config", reply);
        case Kind::speechCreation:
            return backend.enqueue("/v1/predictions", reply);
        case Kind::speechStatus:
            return backend.enqueue("/v1/predictions/p1", reply);
        // Audio needs two replies: a succeeded prediction whose output points at the backend's
        // /audio/p1.mp3, then the scripted reply served at that URL.
        case Kind::audio:
            backend.enqueue("/v1/predictions/p1",
                            ScriptedReply::json(200, json{{"id", "p1"}, {"status", "succeeded"},
                                                          {"output", backend.baseURL() + "/audio/p1.mp3"}}
                                                         .dump()));
            return backend.enqueue("/audio/p1.mp3", reply);
        }
    }

    // Chapter downloads left in the app's download folder, or anywhere in the temporary folder.
    std::vector<std::filesystem::path> leftoverDownloads() const {
        std::vector<std::filesystem::path> found;
        // The error_code makes a folder that does not exist yield nothing instead of throwing.
        for (const auto& folder : {AppPaths::dataFolder() / "Caches" / "Downloads", std::filesystem::temp_directory_path()}) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(folder, ec))
                if (e.path().extension() == ".download") found.push_back(e.path());
        }
        return found;
    }
};

// Indexed by the enum's order, so this array must list the names in the same order as Kind.
const char* name(HostileFixture::Kind k) {
    static const char* names[] = {"token", "chat", "config", "speech creation", "speech status", "audio"};
    return names[static_cast<int>(k)];
}

}  // namespace

// Exactly kMaxDepth brackets parse and one more does not; brackets inside strings are not counted.
// At kMaxDepth-1 an object with a string member stays at the limit, while {"a":[]} adds two levels
// and passes it. "[1] [" fails because of the text after the value.
TEST(JsonText, NestingDeeperThanTheLimitIsNotJsonAndBracketsInStringsDoNotCount) {
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {nested(JsonText::kMaxDepth), true},
        {nested(JsonText::kMaxDepth + 1), false},
        {nested(100000), false},
        {std::string(1000000, '{'), false},
        {"[\"" + std::string(500, '[') + "\"]", true},
        {R"(["\"[[[", 1])", true},
        {nested(JsonText::kMaxDepth - 1, R"({"a":"]]]]"})"), true},
        {nested(JsonText::kMaxDepth - 1, R"({"a":[]})"), false},
        {"[1] [", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(!JsonText::parse(c.text).is_discarded(), c.parses);
    }
    // Every decoder of outside text goes through the same limit.
    EXPECT_FALSE(decodeJsonText<std::vector<std::string>>(nested(100000, "\"x\"")));
    // On a failed parse, parseJson returns cannotDecode and leaves out holding its earlier 7.
    HttpResponse deep;
    deep.body = nested(100000);
    json out = 7;
    EXPECT_EQ(deep.parseJson(out), HttpError::cannotDecode());
    EXPECT_EQ(out, 7);
}

// Each member keeps the text it arrived in: 2.50 and 1.0 stay as written, inner spaces stay, and
// an escaped quote inside a string does not end it. Spaces around a value are not kept.
TEST(JsonText, ObjectMembersAreTheTextEachValueWasReceivedIn) {
    auto members = JsonText::objectMembers(
        " {\"a\" : [1, 2.50, {\"x\" : true}] ,\"s\":\"t\\\"}\",\"n\":1.0,\"b\":false,\"z\":null, \"o\":{}}\n");
    ASSERT_TRUE(members);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "[1, 2.50, {\"x\" : true}]"}, {"s", "\"t\\\"}\""}, {"n", "1.0"}, {"b", "false"}, {"z", "null"}, {"o", "{}"}};
    EXPECT_EQ(*members, expected);
    // A non-object, a member nested 200 deep, and an unclosed object each give no members at all.
    EXPECT_FALSE(JsonText::objectMembers("[1]"));
    EXPECT_FALSE(JsonText::objectMembers("{\"a\":" + nested(200) + "}"));
    EXPECT_FALSE(JsonText::objectMembers("{\"a\":1"));
}

TEST(JsonText, ANulByteAnywhereIsNotJsonAndALeadingByteOrderMarkIsPassedOver) {
    using namespace std::string_literals;
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {"{\"a\":1}\0"s, false},
        {"{\"a\":1}\0{\"b\":[["s, false},
        {"[1]\0 trailing words"s, false},
        {"\0{}"s, false},
        {"{\"a\":\"x\0y\"}"s, false},
        {R"({"a":"x\u0000y"})", true},  // escaped, it is an ordinary character
        {bom + R"({"a":1})", true},
        {bom + " [1]", true},
        {bom + bom + "[1]", false},
        {"[1]" + bom, false},
        {bom, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(!JsonText::parse(c.text).is_discarded(), c.parses);
        // objectMembers must agree with parse: it gives members exactly for texts that parse as
        // objects.
        const bool object = c.parses && JsonText::parse(c.text).is_object();
        EXPECT_EQ(JsonText::objectMembers(c.text).has_value(), object);
    }
    // A configuration document saved with a byte order mark reads as the same members.
    auto members = JsonText::objectMembers(bom + R"( {"a" : [1], "b":"t"})");
    ASSERT_TRUE(members);
    const std::vector<std::pair<std::string, std::string>> expected = {{"a", "[1]"}, {"b", "\"t\""}};
    EXPECT_EQ(*members, expected);
}

TEST(RemoteConfigDocument, ValuesKeepTheirReceivedTextAndADeepDocumentIsRefused) {
    test::TestEnvironment env;
    auto file = env.home / "config.json";
    std::ofstream(file) << R"({"list": [1, 2.50], "text": "a\u00e9", "flag": true, "number": 1.0})";
    auto service = std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file));
    std::optional<RemoteConfigFetchStatus> status;
    service->fetch(0, [&](RemoteConfigFetchStatus s, std::optional<AppError>) { status = s; });
    ASSERT_TRUE(env.runUntil([&] { return status.has_value(); }));
    bool activated = false;
    service->activate([&](bool, std::optional<AppError>) { activated = true; });
    ASSERT_TRUE(env.runUntil([&] { return activated; }));
    EXPECT_EQ(service->configValue("list").text, "[1, 2.50]");
    EXPECT_EQ(service->configValue("text").text, "a\u00e9");
    EXPECT_EQ(service->configValue("flag").text, "true");
    EXPECT_EQ(service->configValue("number").text, "1.0");

    // The activated values come back at the next launch, from the stored file.
    RemoteConfigService again(std::make_shared<RemoteConfigFileSource>(file));
    EXPECT_EQ(again.configValue("list").text, "[1, 2.50]");
}

// The same 100000-deep nesting ends differently for each Kind. Token and speech creation give
// cannotDecode, and chat gives its general message. Chat content that is itself deep gives
// "Response format may be invalid", config gives code 8002, and a deep output during a poll gives
// speech error -2.
TEST_F(HostileFixture, AHundredThousandDeepReplyOfEachKindIsTheDecodeFailure) {
    const std::string deep = nested(100000);
    struct Case {
        Kind kind;
        std::string body;
        AppError error;
    };
    const AppError configError{"RemoteConfigErrorDomain", 8002, "The configuration document is not a JSON object."};
    const AppError chatFormat{"", -1, "Something went wrong. Please try again!"};
    const std::vector<Case> cases = {
        {Kind::token, deep, HttpError::cannotDecode()},
        {Kind::token, R"({"access_token":)" + deep + "}", HttpError::cannotDecode()},
        {Kind::chat, R"({"choices":)" + deep + "}", chatFormat},
        {Kind::chat, json{{"choices", {{{"message", {{"role", "assistant"}, {"content", deep}}}}}}}.dump(),
         AppError{"", -1, "Response format may be invalid"}},
        {Kind::config, R"({"key":)" + deep + "}", configError},
        {Kind::speechCreation, R"({"id":"p1","status":)" + deep + "}", HttpError::cannotDecode()},
        {Kind::speechStatus, R"({"id":"p1","status":"succeeded","output":)" + deep + "}", APIClient::speechError(-2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.kind));
        script(c.kind, ScriptedReply::json(200, c.body));
        Outcome out = run(c.kind);
        EXPECT_FALSE(out.succeeded);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(*out.error, c.error);
    }
}

// A cap of 1.5 means every Kind's attempt ends long before its two-minute body is done.
TEST_F(HostileFixture, ADrippingReplyEndsAsATimeOutByItsTotalDeadline) {
    constexpr double kDeadline = 1.5;
    HttpClient::setDeadlineCapForTesting(kDeadline);
    // Two minutes of dripping: the deadline, not the reply's end, ends each attempt, and a busy machine
    // gets twenty times the deadline before the attempts count as too long.
    const std::string body = R"({"access_token":")" + std::string(240000, 'x') + R"("})";
    for (Kind kind : {Kind::token, Kind::chat, Kind::config, Kind::speechCreation, Kind::speechStatus, Kind::audio}) {
        SCOPED_TRACE(name(kind));
        script(kind, drip(body, kind == Kind::audio ? "audio/mpeg" : "application/json"));
        // Chat retries once, and that retry consumes this second scripted drip.
        if (kind == Kind::chat) script(kind, drip(body));  // its one retry meets the same server
        const auto start = Steady::now();
        Outcome out = run(kind);
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        ASSERT_TRUE(out.error);
        // The speech flow reports a poll or a download that did not finish as its own -1 and -3,
        // with the transfer's text.
        const AppError expected = kind == Kind::audio          ? APIClient::speechError(-3, HttpError::timedOut())
                                  : kind == Kind::speechStatus ? APIClient::speechError(-1, HttpError::timedOut())
                                                               : HttpError::timedOut();
        EXPECT_EQ(*out.error, expected);
        const int attempts = kind == Kind::chat ? 2 : 1;
        // With 1.5 per attempt and a factor of 20, chat gets 60 seconds in real time and each
        // other Kind 30.
        EXPECT_LT(seconds, attempts * kDeadline * 20);
    }
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(HostileFixture, AHundredMegabyteReplyOfEachKindEndsAsAnErrorWithinLittleMemory) {
    // 100u << 20 is 104857600 bytes.
    constexpr std::size_t kHundredMegabytes = 100u << 20;
    struct Case {
        Kind kind;
        AppError error;
    };
    const std::vector<Case> cases = {
        {Kind::token, HttpError::tooLarge()},
        {Kind::chat, HttpError::tooLarge()},
        {Kind::config, HttpError::tooLarge()},
        {Kind::speechCreation, HttpError::tooLarge()},
        {Kind::speechStatus, APIClient::speechError(-1, HttpError::tooLarge())},
        {Kind::audio, APIClient::speechError(-3)},  // under the audio limit, but not audio
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.kind));
        // Audio gets an audio type so its case reaches the decoding check; the other Kinds get
        // JSON.
        script(c.kind, huge(" ", kHundredMegabytes, c.kind == Kind::audio ? "audio/mpeg" : "application/json"));
        test::resetPeakMemory();
        // Measured from what the process holds before the request: earlier tests in the same process
        // leave memory the allocator keeps. In a process of its own the whole stays under 100 MB.
        const std::size_t before = test::residentMemory();
        Outcome out = run(c.kind);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(*out.error, c.error);
        // Sanitized builds skip the memory bound. Elsewhere growth must stay under 64 MiB while
        // receiving 100 MiB.
        if (!kSanitized) {
            EXPECT_LT(test::peakGrowthSince(before), 64u << 20);
        }
    }
    // Announced lengths over the limit are refused on the headers; the audio limit is 200 MB. After its
    // first piece this body stalls for an hour: a client that waited for more would end with a
    // time-out, not with tooLarge.
    auto announced = huge(" ", 300u << 20, "audio/mpeg");
    // Without chunking, the 300 MiB length is announced in the headers.
    announced.chunked = false;
    announced.pieceInterval = 3600;
    script(Kind::audio, announced);
    // With a cap of 30, a client that kept waiting for the stalled body would end with timedOut,
    // not tooLarge, and the check would fail.
    HttpClient::setDeadlineCapForTesting(30);
    EXPECT_EQ(run(Kind::audio).error, APIClient::speechError(-3, HttpError::tooLarge()));
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(HostileFixture, ChapterAudioMustDecodeAndMustNotBeDeclaredTextOrHtml) {
    // VIRELOOM_SOURCE_DIR is joined to the path by string-literal concatenation, so it must expand
    // to a literal.
    std::ifstream in(VIRELOOM_SOURCE_DIR "/tools/devbackend/sample_speech.mp3", std::ios::binary);
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(mp3.empty());
    auto reply = [](std::string body, std::string type) {
        ScriptedReply r = ScriptedReply::json(200, std::move(body));
        r.contentType = std::move(type);
        return r;
    };
    struct Case {
        const char* what;
        ScriptedReply reply;
        bool accepted;
    };
    // The type check ignores case ("Text/HTML; charset=utf-8" is refused). An empty type is
    // accepted when the bytes decode, and an HTML body labelled audio/mpeg still fails the
    // decoding.
    const std::vector<Case> cases = {
        {"mp3", reply(mp3, "audio/mpeg"), true},
        {"mp3 of no declared type", reply(mp3, ""), true},
        {"html page", reply("<html><body><h1>Access denied</h1></body></html>", "text/html"), false},
        {"html page declared as audio", reply("<html><body><h1>Access denied</h1></body></html>", "audio/mpeg"), false},
        {"mp3 declared as html", reply(mp3, "Text/HTML; charset=utf-8"), false},
        {"random bytes", reply(std::string(4096, '\x5a'), "audio/mpeg"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script(Kind::audio, c.reply);
        Outcome out = run(Kind::audio);
        EXPECT_EQ(out.succeeded, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(out.error, APIClient::speechError(-3));
        }
    }
    EXPECT_TRUE(leftoverDownloads().empty());
}

// The whole flow runs end to end: the prediction is created, the poll succeeds, and an HTML page
// comes back from the audio URL. Only hide then failure may follow, and the audio folder must be
// absent or empty.
TEST_F(HostileFixture, AnHtmlPageAtTheAudioUrlSavesNothingAndTheChapterStaysWithoutAudio) {
    const BookModel book =
        test::BookBuilder("b1").language("en").chapter(test::ChapterBuilder("c1").title("One").content("Text.").done());
    ModelManagerImpl::resetSharedForTesting().addBookToLibrary(book);
    backend.enqueue("/v1/predictions", ScriptedReply::json(201, R"({"id":"p1","status":"starting"})"));
    auto page = ScriptedReply::json(200, "<html><body>Access denied</body></html>");
    page.contentType = "text/html";
    script(Kind::audio, page);

    auto vm = std::make_shared<DetailViewModel>();
    std::vector<std::string> steps;
    auto step = [&](const char* s) { return [&steps, s] { steps.push_back(s); }; };
    ASSERT_TRUE(DetailViewModel::requestChapterSpeech(vm, book, book.chapters, 0, step("hide"), step("ready"),
                                                      [&steps](bool) { steps.push_back("failure"); }));
    // Up to 40 rounds, until both a hide and an outcome have been recorded.
    for (int i = 0; i < 40 && steps.size() < 2; ++i) {
        env.runUntil([&] { return steps.size() >= 2; }, 0.2);
        env.advance(1.5);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "failure"}));
    EXPECT_FALSE(vm->libraryBook("b1")->chapters[0].chapterAudio) << "the chapter still offers to generate audio";
    auto folder = AudioFileService::shared().audioFolderURL();
    std::error_code ec;
    EXPECT_TRUE(!std::filesystem::exists(*folder, ec) || std::filesystem::is_empty(*folder, ec));
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(HostileFixture, AnAudioDownloadThatCannotFinishEndsWithinTheChapterBounds) {
    // 199u << 20 is 208666624 bytes, announced as the body length below.
    constexpr std::uint64_t k199MiB = 199u << 20;
    const std::string url = backend.baseURL() + "/audio/p1.mp3";
    const HttpRequest policy = APIClient::outputDownloadRequest(url);
    // The figures: 199 MiB announced no longer buys 37 minutes, nor does the largest file taken; a
    // small chapter keeps the base allowance; 128 B/s is far below the floor.
    EXPECT_LE(policy.deadlineFor(k199MiB), 600);
    EXPECT_LE(policy.deadlineFor(APIClient::kAudioDownloadLimit), 600);
    EXPECT_GE(policy.deadlineFor(0), 180);
    EXPECT_GE(policy.deadlineFor(30'000'000), 300) << "a long chapter on a 1.6 Mbit/s link still arrives";
    EXPECT_GE(policy.lowSpeedLimit, 16 * 1024);
    EXPECT_EQ(policy.timeout, 60);

    // The same request against a server that announces 199 MiB and sends 128 B/s, with the one-minute
    // window shortened to a second: the floor cuts it; with the floor off, the deadline limit does.
    struct Case {
        const char* what;
        long floor;
        double limit;
    };
    // The first case keeps the policy's own floor and deadline limit. The second turns the floor
    // off and puts a limit of 2.0 on the deadline.
    for (const Case& c : {Case{"floor", policy.lowSpeedLimit, policy.deadlineLimit}, Case{"deadline limit", 0, 2.0}}) {
        SCOPED_TRACE(c.what);
        ScriptedReply drip128 = ScriptedReply::json(200, "ID3");
        drip128.contentType = "audio/mpeg";
        drip128.repeatedBodyBytes = k199MiB;
        // 16 bytes every 0.125 s is 128 bytes a second.
        drip128.pieceSize = 16;
        drip128.pieceInterval = 0.125;
        backend.enqueue("/audio/p1.mp3", drip128);
        HttpRequest request = APIClient::outputDownloadRequest(url);
        // timeout and deadline drop to 1, so the floor or the 2.0 limit decides how the download
        // ends.
        request.timeout = 1;
        request.deadline = 1;
        request.lowSpeedLimit = c.floor;
        request.deadlineLimit = c.limit;
        // The path is taken before sending, so its removal can be checked once the transfer has
        // failed.
        const auto file = request.bodyFile;
        std::optional<HttpResponse> got;
        const auto start = Steady::now();
        HttpClient::shared().send(request, env.scheduler, [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(env.runUntil([&] { return got.has_value(); }, 120));
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        EXPECT_EQ(got->error, HttpError::timedOut());
        // One or two seconds; the chapter's own deadline would be minutes.
        EXPECT_LT(seconds, 60);
        if (c.floor == 0) {
            EXPECT_GE(seconds, 1.9) << "the limit, not the idle time, ended it";
        }
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(HostileFixture, TheChapterDownloadIsWrittenOwnerOnlyInsideTheAppsCacheFolder) {
    // Downloads go to Caches/Downloads, and two different URLs get different file names.
    const HttpRequest request = APIClient::outputDownloadRequest(backend.baseURL() + "/audio/p1.mp3");
    EXPECT_EQ(request.bodyFile.parent_path(), AppPaths::dataFolder() / "Caches" / "Downloads");
    EXPECT_NE(APIClient::outputDownloadRequest("https://example.com/a.mp3").bodyFile, request.bodyFile);

    // Seen while it runs, through the speech flow: a slow audio reply that stays on the disk a while.
    ScriptedReply slow = ScriptedReply::json(200, std::string(64 * 1024, 'x'));
    slow.contentType = "audio/mpeg";
    slow.pieceSize = 16 * 1024;
    slow.pieceInterval = 0.3;
    script(Kind::audio, slow);
    bool ended = false;
    APIClient::pollPrediction("p1", "KEY", [&](auto, auto) { ended = true; });
    ASSERT_TRUE(env.runUntil([&] { return !leftoverDownloads().empty() || ended; }, 30));
    const auto running = leftoverDownloads();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].parent_path(), AppPaths::dataFolder() / "Caches" / "Downloads");
    // The download file must be owner read-write only (0600), and its folder owner-only (0700).
    struct stat st {};
    ASSERT_EQ(::stat(running[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(running[0].parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(env.runUntil([&] { return ended; }, 30));
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(HostileFixture, DownloadsLeftByAnEarlierRunAreRemovedAtLaunchAndNothingElse) {
    const auto folder = AppPaths::subfolder("Caches/Downloads");
    // Writes "partial" into name inside the downloads folder and returns the path.
    const auto write = [&](const std::string& name) {
        std::ofstream(folder / name) << "partial";
        return folder / name;
    };
    const auto left = write("speech-left.download");
    const auto other = write("notes.txt");
    // Files dated an hour back count as left by an earlier run. The one dated an hour ahead counts
    // as written since launch, so it must survive removeLeftDownloads.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(left, earlier);
    std::filesystem::last_write_time(other, earlier);
    const auto running = write("speech-running.download");
    std::filesystem::last_write_time(running, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));

    APIClient::removeLeftDownloads();
    ASSERT_TRUE(env.settle());
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(other)) << "only the app's own download files are removed";
    EXPECT_TRUE(std::filesystem::exists(running)) << "a download written since the launch is left alone";
}

TEST_F(HostileFixture, TheClientCutsATrickleAndAnOversizeReplyOnItsOwn) {
    // A reply that keeps arriving, too slowly, ends by the low-speed limit long before its deadline.
    auto trickle = drip(std::string(2000, 'x'));
    // Two bytes every 0.1 s is 20 bytes a second, far below the floor of 1000.
    trickle.pieceSize = 2;  // 20 bytes a second
    backend.enqueue("/slow", trickle);
    HttpRequest slow = HttpRequest::get(backend.baseURL() + "/slow");
    slow.timeout = 1;
    slow.deadline = 60;
    slow.lowSpeedLimit = 1000;
    std::optional<HttpResponse> got;
    const auto start = Steady::now();
    HttpClient::shared().send(slow, env.scheduler, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(env.runUntil([&] { return got.has_value(); }, 30));
    EXPECT_EQ(got->error, HttpError::timedOut());
    EXPECT_LT(std::chrono::duration<double>(Steady::now() - start).count(), 30) << "long before its 60 s deadline";

    // Over the request's own limit: cut with a clear error, to memory or to a file (then removed).
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "memory");
        // 5000 bytes exceed the 4096 limit, whether the body goes to memory or to body.bin.
        backend.enqueue("/big", huge("ab", 5000));
        HttpRequest big = HttpRequest::get(backend.baseURL() + "/big");
        big.maxBodyBytes = 4096;
        if (toFile) big.bodyFile = env.home / "body.bin";
        got.reset();
        HttpClient::shared().send(big, env.scheduler, [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(env.runUntil([&] { return got.has_value(); }, 30));
        EXPECT_EQ(got->error, HttpError::tooLarge());
        EXPECT_FALSE(std::filesystem::exists(env.home / "body.bin"));
    }
    // Within the limit, the file holds the body and memory holds none of it.
    backend.enqueue("/fits", huge("ab", 4096));
    HttpRequest fits = HttpRequest::get(backend.baseURL() + "/fits");
    fits.maxBodyBytes = 4096;
    fits.bodyFile = env.home / "body.bin";
    got.reset();
    HttpClient::shared().send(fits, env.scheduler, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(env.runUntil([&] { return got.has_value(); }, 30));
    EXPECT_FALSE(got->error);
    EXPECT_EQ(got->bodySize, 4096u);
    EXPECT_TRUE(got->body.empty());
    EXPECT_EQ(std::filesystem::file_size(env.home / "body.bin"), 4096u);
}
