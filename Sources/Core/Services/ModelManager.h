#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Io/StoreResult.h"
#include "Services/SearchResultList.h"

namespace vireloom {

// The state store's operations on the library and the shared results.
class ModelManager {
public:
    // Gets a write's result on the main thread, once it has been committed or has failed.
    using WriteDone = std::function<void(const StoreResult&)>;

    virtual ~ModelManager() = default;
    virtual void addBookToLibrary(const BookModel& book, WriteDone done) = 0;
    void addBookToLibrary(const BookModel& book) { addBookToLibrary(book, {}); }
    virtual void removeBookFromLibrary(const std::string& bookId) = 0;
    virtual void markBookOpened(const std::string& bookId) = 0;
    virtual void setLibraryBookProgress(const std::string& bookId, float percent) = 0;
    virtual void setLibraryBookLastChapter(std::int64_t chapterIndex, const std::string& bookId) = 0;
    virtual void recordReadingPosition(const std::string& bookId, std::int64_t chapterIndex, float percent) = 0;
    virtual void setLibraryBookThumb(const std::string& bookId, const std::string& thumb) = 0;
    virtual void setChapterAudio(const std::string& audioName, const std::string& bookId, const std::string& chapterId) = 0;
    // A summary that could not be stored is taken back: its chapter is open again.
    virtual void saveChapterSummary(const std::string& bookId, const std::string& chapterId, const std::string& content,
                                    const std::vector<std::string>& ideas, WriteDone done) = 0;
    void saveChapterSummary(const std::string& bookId, const std::string& chapterId, const std::string& content,
                            const std::vector<std::string>& ideas) {
        saveChapterSummary(bookId, chapterId, content, ideas, {});
    }
    // The published search results followed by `page`; the books already shown are shared, not copied.
    virtual void appendSearchResults(const SearchResultList& page) = 0;
    virtual void setReadingMode(const std::string& mode) = 0;
    virtual void reloadLibrary() = 0;
};

}  // namespace vireloom
