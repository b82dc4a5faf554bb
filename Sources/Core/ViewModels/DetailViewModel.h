#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/BookModel.h"
#include "Platform/AppError.h"
#include "ViewModels/BaseViewModel.h"

namespace vireloom {

class ModelManagerImpl;
class RemoteConfigManagerImpl;

// The reader's view model: the way the detail screen, its pages, popups and sheets reach the state
// store (the library and the reading-mode relay) and the remote configuration, and what the screen
// does with a chapter's speech once it arrives. Main queue only.
class DetailViewModel : public BaseViewModel {
public:
    static std::shared_ptr<DetailViewModel> shared();
    DetailViewModel();

    ModelManagerImpl& modelManager;
    RemoteConfigManagerImpl& remoteConfigManager;

    using Audio = std::optional<std::vector<unsigned char>>;
    using Step = std::function<void()>;
    // The request failed; `diskFull`: the speech came but found no room on the disk.
    using Failure = std::function<void(bool diskFull)>;

    // The chapter's speech: "Chapter <index + 1>,<title>,<content>" with the remote voice settings and
    // the book's language, posted to the remote endpoint; the outcome goes to handleSpeechResult.
    // No book, or an index outside its chapters: nothing is asked and false is returned.
    static bool requestChapterSpeech(const std::weak_ptr<DetailViewModel>& viewModel, const BookModel& book,
                                     const std::vector<ChapterModel>& chapters, std::int64_t index,
                                     Step hideAudioLoading, Step showAudioReady, Failure showAudioFailure);

    // Success: the audio is stored as <bookId>_<chapterId>, the chapter's audio name is set in the
    // library, "api_request_text2speech" success is logged, then hideAudioLoading and showAudioReady.
    // Failure: the last API error becomes ("-1", description), "fail" is logged, then
    // hideAudioLoading and showAudioFailure, told whether the disk was full (for the download or the
    // file). Nothing when the view model is gone.
    static void handleSpeechResult(const std::weak_ptr<DetailViewModel>& viewModel, const Audio& audio,
                                   const std::optional<AppError>& error, const std::string& bookId,
                                   const std::string& chapterId, const Step& hideAudioLoading,
                                   const Step& showAudioReady, const Failure& showAudioFailure);

    // The library's copy of a book (first with that id), if any.
    std::optional<BookModel> libraryBook(const std::string& bookId) const;

    // "37% completed": the percent truncated.
    static std::string progressText(float percent);
    // The display settings: each write reads the stored record (or the default), replaces its own
    // field and stores the whole record, so a field written elsewhere meanwhile is kept.
    void storeTextSize(std::int64_t size);
    void storeTextFont(std::int64_t font);
    void storeBrightness(float brightness);
    // The size slider's value moved to the nearest of `points`; halfway goes to the lower one.
    static float snapFontSize(float value, const std::vector<float>& points);

    static std::string speechFileName(const std::string& bookId, const std::string& chapterId) {
        return bookId + "_" + chapterId;
    }
};

}  // namespace vireloom
