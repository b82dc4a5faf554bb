#pragma once
#include <memory>
#include <optional>
#include <string>

#include "AccessTokenRenewal.h"
#include "Models/BookFullOptionModel.h"
#include "Models/BookLanguageModel.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"
#include "SummaryBookDisplay.h"

namespace vireloom {

class SearchViewModel;

// Start on the options sheet: the access-token check (renewed once and the request repeated once
// when the backend refuses the token), the book's details in the chosen language, the new book
// assembled from them and the stored options, stored in the library (once it has loaded: a large one may
// still be loading, and the display says so meanwhile), then handed to the display.
// Main queue only; handlers hold the flow weakly.
class SummaryBookFlow : public std::enable_shared_from_this<SummaryBookFlow> {
public:
    explicit SummaryBookFlow(std::weak_ptr<SummaryBookDisplay> display);

    // Asks for `book`'s details (after the token check; without a book only the check runs); the new
    // book gets `cover` as its picture.
    void start(std::optional<BookSearchModel> book, const std::string& cover);

    // The new book made of `option`, in the stored language (none when that language is not
    // offered), its id and dates the whole second `now`, an intro chapter with the book's about text
    // followed by one open chapter per title.
    std::optional<BookModel> makeSummaryBook(const BookFullOptionModel& option, const std::string& cover,
                                             double now) const;

    // The guided tour's example book with its bundled chapter audio copied beside the user's
    // audio, stored in the library unless a previous tour stored it already (then that one).
    static std::optional<BookModel> storeGuideExampleBook();

private:
    void requestBookInLanguage();
    void handleBookInLanguage(const BookLanguageModel& reply);
    void handleBookRequestError(const AppError& error);
    void handleTokenFailure();
    void createSummaryBook(const BookFullOptionModel& option);
    void setLoading(bool on);
    AccessTokenRenewal& tokenRenewal();

    std::weak_ptr<SummaryBookDisplay> display_;
    std::shared_ptr<SearchViewModel> viewModel_;
    std::shared_ptr<AccessTokenRenewal> tokenRenewal_;
    std::optional<BookSearchModel> book_;
    std::string cover_;
    double timeGen_ = 0;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
