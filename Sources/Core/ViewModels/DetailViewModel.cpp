/*
 * Implements the reader's view model: one shared instance bound to the state store and the remote
 * configuration. A chapter's speech is requested, and its reply is checked, saved to disk and
 * recorded on the chapter. Small helpers cover the display settings, font-size snapping and
 * progress text. The speech path goes from requestChapterSpeech through APIClient to
 * handleSpeechResult, with the view model held weakly so a reply that comes after it is gone is
 * dropped.
 */
#include "DetailViewModel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Models/BookModel.h"
#include "Network/APIClient.h"
#include "Network/ChatTransport.h"
#include "Services/AnalyticService.h"
#include "Services/AudioFileService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

// Uses the same once-made, never-deleted holder as the other shared view models.
std::shared_ptr<DetailViewModel> DetailViewModel::shared() {
    static auto& instance = *new SharedInstance<DetailViewModel>();
    return instance.get();
}

DetailViewModel::DetailViewModel()
    : modelManager(ModelManagerImpl::shared()), remoteConfigManager(RemoteConfigManagerImpl::shared()) {}

bool DetailViewModel::requestChapterSpeech(const std::weak_ptr<DetailViewModel>& viewModel, const BookModel& book,
                                           const std::vector<ChapterModel>& chapters, std::int64_t index,
                                           Step hideAudioLoading, Step showAudioReady, Failure showAudioFailure) {
    // Example: with three chapters, indexes 0 to 2 are accepted; 3 or -1 returns false, sends no
    // request and runs no callback.
    if (index < 0 || index >= static_cast<std::int64_t>(chapters.size())) return false;
    const ChapterModel& chapter = chapters[static_cast<std::size_t>(index)];
    // The ids are copied into the completion because book and chapters are only borrowed and the
    // reply comes later.
    const std::string bookId = book.id;
    const std::string chapterId = chapter.id;
    // A cancel of some earlier AI request is not about this one: only a cancel while it runs keeps
    // its failure quiet.
    requestCancelledByUser = false;
    // The prompt always starts with "Chapter n,", so a request is always sent; an endpoint or key
    // that cannot be used ends in the completion's failure.
    return APIClient::requestChapterSpeech(
        static_cast<int>(index), chapter.title, chapter.content, book.language,
        [viewModel, bookId, chapterId, hideAudioLoading = std::move(hideAudioLoading),
         showAudioReady = std::move(showAudioReady),
         showAudioFailure = std::move(showAudioFailure)](Audio audio, std::optional<AppError> error) {
            handleSpeechResult(viewModel, audio, error, bookId, chapterId, hideAudioLoading, showAudioReady,
                               showAudioFailure);
        });
}

void DetailViewModel::handleSpeechResult(const std::weak_ptr<DetailViewModel>& viewModel, const Audio& audio,
                                         const std::optional<AppError>& error, const std::string& bookId,
                                         const std::string& chapterId, const Step& hideAudioLoading,
                                         const Step& showAudioReady, const Failure& showAudioFailure) {
    auto vm = viewModel.lock();
    if (!vm) return;
    const std::string fileName = speechFileName(bookId, chapterId);
    // Audio that cannot be stored ends as a failed request: nothing is recorded on the chapter.
    std::optional<AppError> failure = error;
    // No error but no audio still counts as a failure, using the speech error built from -1.
    if (!failure && !audio) failure = APIClient::speechError(-1);
    if (!failure) {
        const StoreResult saved = AudioFileService::shared().saveAudio(*audio, fileName);
        // A full disk keeps its own error so the screen can say so; any other store failure
        // becomes the generic speech error.
        if (!saved)
            failure = saved.error()->kind == StoreError::Kind::diskFull ? AppError::diskFull() : APIClient::speechError(-1);
    }
    if (failure) {
        // The error is recorded before the callbacks run, so they can already read it.
        lastApiError = makeErrorModel(-1, failure->localizedDescription());
        AnalyticService::logEvent("api_request_text2speech", {{"value", "fail"}});
        // hideAudioLoading runs before the outcome callback on both paths.
        if (hideAudioLoading) hideAudioLoading();
        if (showAudioFailure) showAudioFailure(failure->isDiskFull());
        return;
    }
    // The audio name is set only after the file has been saved, so a chapter is not given the name
    // of an unsaved file.
    vm->modelManager.setChapterAudio(fileName, bookId, chapterId);
    AnalyticService::logEvent("api_request_text2speech", {{"value", "success"}});
    if (hideAudioLoading) hideAudioLoading();
    if (showAudioReady) showAudioReady();
}

std::optional<BookModel> DetailViewModel::libraryBook(const std::string& bookId) const {
    // The book is copied out of the library's current value, so later changes to the library do
    // not touch the returned copy.
    if (const auto book = modelManager.libraryPublisher.value().findShared(bookId)) return *book;
    return std::nullopt;
}

void DetailViewModel::storeTextSize(std::int64_t size) {
    ReadOptionModel options = userDefault.readOption();
    options.textSize = size;
    userDefault.setReadOption(options);
}

void DetailViewModel::storeTextFont(std::int64_t font) {
    ReadOptionModel options = userDefault.readOption();
    options.textFont = font;
    userDefault.setReadOption(options);
}

void DetailViewModel::storeBrightness(float brightness) {
    ReadOptionModel options = userDefault.readOption();
    options.brightness = brightness;
    userDefault.setReadOption(options);
}

float DetailViewModel::snapFontSize(float value, const std::vector<float>& points) {
    // With no points, the value is returned unchanged.
    if (points.empty()) return value;
    float best = points.front();
    for (float point : points)
        if (std::fabs(point - value) < std::fabs(best - value)) best = point;
    return best;
}

std::string DetailViewModel::progressText(float percent) {
    // The cast truncates toward zero: 37.9 gives "37% completed" and -0.5 gives "0% completed".
    return std::to_string(static_cast<long long>(percent)) + "% completed";
}

}  // namespace vireloom
