/*
 * Turns a chosen search result into a stored library book, and stores the tour's bundled example
 * book. start shows the loading overlay and hands requestBookInLanguage to the token renewal
 * helper. SearchViewModel makes the detail reply into a full option. That option becomes a
 * BookModel with an intro chapter followed by the option's chapters. The book is added once the
 * library has loaded, then handed to the display. Errors go to the renewal helper first and
 * otherwise end in the error popup.
 */
#include "SummaryBookFlow.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "Io/Bundle.h"
#include "Network/ChatTransport.h"
#include "Platform/Console.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "SearchViewModel.h"
#include "Services/AudioFileService.h"
#include "Services/JsonService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

SummaryBookFlow::SummaryBookFlow(std::weak_ptr<SummaryBookDisplay> display)
    : display_(std::move(display)), viewModel_(SearchViewModel::shared()) {}

// Every overlay change goes through here, and nothing happens once the sheet is gone.
void SummaryBookFlow::setLoading(bool on) {
    if (auto display = display_.lock()) display->setLoading(on);
}

// requestBookInLanguage reads the result from the member, so a retry after a token renewal asks
// for the same book.
void SummaryBookFlow::start(std::optional<BookSearchModel> book, const std::string& cover) {
    book_ = std::move(book);
    cover_ = cover;
    timeGen_ = appClock().now();
    setLoading(true);
    tokenRenewal().start();
}

AccessTokenRenewal& SummaryBookFlow::tokenRenewal() {
    if (!tokenRenewal_)
        tokenRenewal_ = AccessTokenRenewal::make(viewModel_, weak_from_this(), &SummaryBookFlow::requestBookInLanguage,
                                                 &SummaryBookFlow::handleTokenFailure);
    return *tokenRenewal_;
}

void SummaryBookFlow::handleTokenFailure() {
    BaseViewModel::logApiTime(timeGen_);
    setLoading(false);
    if (auto display = display_.lock()) display->showErrorPopup();
}

void SummaryBookFlow::requestBookInLanguage() {
    // Without a result, nothing is requested.
    if (!book_) return;
    std::weak_ptr<SummaryBookFlow> weak = weak_from_this();
    // The request runs on the background queue, and its outcome reaches the handlers on main,
    // where the display is touched.
    viewModel_->fetchBookDetail(*book_)
        .subscribeOn(sharedSchedulers().background)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak](const BookLanguageModel& reply) {
                if (auto self = weak.lock()) self->handleBookInLanguage(reply);
            },
            [weak](const AppError& error) {
                if (auto self = weak.lock()) self->handleBookRequestError(error);
            },
            [weak] {
                // Any completion clears the overlay; an empty stream leaves the sheet with no book
                // made.
                if (auto self = weak.lock()) self->setLoading(false);
            })
        .disposed(disposeBag_);
}

void SummaryBookFlow::handleBookInLanguage(const BookLanguageModel& reply) {
    tokenRenewal().finished();
    setLoading(false);
    // A reply that cannot be made into a full option ends quietly, with the overlay already
    // cleared and no popup.
    if (auto option = viewModel_->makeBookFullOption(reply)) createSummaryBook(*option);
}

void SummaryBookFlow::handleBookRequestError(const AppError& error) {
    recordApiError(error);
    // A refused token is renewed and the request retried while the overlay stays on; other errors
    // clear it and show the popup.
    if (tokenRenewal().renewAfter(error)) return;
    setLoading(false);
    if (auto display = display_.lock()) display->showErrorPopup();
}

std::optional<BookModel> SummaryBookFlow::makeSummaryBook(const BookFullOptionModel& option, const std::string& cover,
                                                          double now) const {
    // The summary option's language id must match an entry of the remote country list; otherwise
    // no book is made.
    const std::string languageId = UserDefaultService::shared().optionsSum().language;
    const auto countries = RemoteConfigManagerImpl::shared().countryListValue();
    const auto country = std::find_if(countries.begin(), countries.end(),
                                      [&](const CountryModel& entry) { return entry.id == languageId; });
    if (country == countries.end()) return std::nullopt;

    // The id, open time and creation date all come from one rounded clock value; for example, now
    // = 1234.6 gives the id "1235".
    const std::int64_t t = std::llround(now);
    const std::string id = std::to_string(t);
    BookModel book;
    book.id = id;
    book.title = option.title;
    book.subtitle = option.subtitle;
    book.author = option.author;
    book.thumb = cover;
    book.introduction = option.about;
    book.language = country->id;
    book.openTime = t;
    book.createdDate = t;
    // The intro chapter comes first, with the id intro_ plus the book id, the title Intro and the
    // option's about text; the option's chapters follow in their order.
    book.chapters.push_back(ChapterModel{"intro_" + id, "Intro", option.about, {}, true, std::nullopt});
    for (auto& chapter : viewModel_->makeChapters(option.chapters)) book.chapters.push_back(chapter);
    book.tone = option.tone;
    book.format = option.format;
    book.length = option.length;
    return book;
}

void SummaryBookFlow::createSummaryBook(const BookFullOptionModel& option) {
    const auto book = makeSummaryBook(option, cover_, appClock().now());
    // When the language is not in the country list, the sheet is left unchanged.
    if (!book) return;
    // The new book joins the library, which a large one reaches only seconds after the start: until then
    // the sheet says why it waits, and nothing else does.
    auto& library = viewModel_->modelManager;
    // Read once here, so the waiting overlay is cleared only if it was shown.
    const bool waits = !library.isLoaded();
    if (auto display = display_.lock(); display && waits) display->setWaitingForLibrary(true);
    std::weak_ptr<SummaryBookFlow> weak = weak_from_this();
    // If the flow is gone before the library loads, nothing is added. If only the sheet is gone,
    // the book is added but not shown.
    library.whenLoaded([weak, waits, book = *book] {
        auto self = weak.lock();
        if (!self) return;
        self->viewModel_->modelManager.addBookToLibrary(book);
        auto display = self->display_.lock();
        if (!display) return;
        if (waits) display->setWaitingForLibrary(false);
        display->bookCreated(book);
    });
}

namespace {

// The chapter with its bundled recording stored as its audio; the chapter names the file only once it
// is written (a full disk keeps it without, and Generate Audio offered).
ChapterModel copyGuideChapterAudio(int index, ChapterModel chapter, const std::string& bookId) {
    // The file is named after the book and chapter ids, so each chapter of each book gets its own
    // file.
    const std::string audioName = bookId + "_" + chapter.id;
    // Any audio the bundled chapter named is dropped, so the chapter names only a file that this
    // call wrote.
    chapter.chapterAudio.reset();
    // Recordings are found by chapter position, so the first chapter's is chapter_0.mp3; with no
    // such file, the chapter stays without audio.
    if (auto path = Bundle::main().path("chapter_" + std::to_string(index), "mp3")) {
        std::ifstream in(*path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reaching end of file counts as a good read; any other failed stream is logged and
        // nothing is saved.
        if (!in.good() && !in.eof()) Console::log("Error: The file couldn\u2019t be read.");
        else if (AudioFileService::shared().saveAudio(bytes, audioName)) chapter.chapterAudio = audioName;
    }
    return chapter;
}

}  // namespace

std::optional<BookModel> SummaryBookFlow::storeGuideExampleBook() {
    // Without a bundled example book, nothing is returned.
    auto sample = JsonService::loadGuideExampleBook();
    if (!sample) return std::nullopt;
    BookModel book = *sample;
    // Audio is written for every chapter before the library is checked, so a second tour writes
    // the files again under the same names.
    for (size_t i = 0; i < book.chapters.size(); ++i)
        book.chapters[i] = copyGuideChapterAudio(static_cast<int>(i), book.chapters[i], book.id);
    // A book id is unique in the library: a second tour reuses the stored example book.
    auto& store = ModelManagerImpl::shared();
    const auto stored = store.libraryPublisher.value().findShared(book.id);
    if (!stored) {
        store.addBookToLibrary(book);
        return book;
    }
    // An earlier tour that could not write a chapter's audio left the chapter without it: what was
    // written now is its audio.
    for (const auto& copied : book.chapters) {
        const auto kept = std::find_if(stored->chapters.begin(), stored->chapters.end(),
                                       [&](const ChapterModel& chapter) { return chapter.id == copied.id; });
        // Only chapters the stored copy kept without audio are updated. Stored audio is never
        // replaced, and chapters missing from the stored copy are skipped.
        if (copied.chapterAudio && kept != stored->chapters.end() && !kept->chapterAudio)
            store.setChapterAudio(*copied.chapterAudio, book.id, copied.id);
    }
    // Returns the library's copy rather than the freshly loaded book; it was found above, so the
    // dereference holds.
    return *store.libraryPublisher.value().findShared(book.id);
}

}  // namespace vireloom
