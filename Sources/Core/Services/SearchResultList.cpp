/*
 * Implements the paged, shared book list. Each page is an immutable vector tagged with its start
 * index, and lookups binary-search those starts. Appending copies only the page entries, with
 * shifted starts, and shares the book vectors. The size comes from the last page, and equality
 * returns early when two lists share one page table.
 */
#include "SearchResultList.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Models/JsonCoding.h"

namespace vireloom {

SearchResultList::SearchResultList(std::shared_ptr<const Pages> pages) : pages_(std::move(pages)) {
    // The last page's start plus its length is the total; e.g. pages at 0 (10 books) and 10 (5
    // books) give 15.
    if (!pages_->empty()) size_ = pages_->back().start + pages_->back().books->size();
}

SearchResultList::SearchResultList() {
    // Every empty list shares one static empty page table, allocated on the first default
    // construction.
    static const auto none = std::make_shared<const Pages>();
    pages_ = none;
}

SearchResultList::SearchResultList(std::vector<BookSearchModel> books)
    : SearchResultList(books.empty() ? nullptr : std::make_shared<const std::vector<BookSearchModel>>(std::move(books))) {}

SearchResultList::SearchResultList(std::shared_ptr<const std::vector<BookSearchModel>> books) : SearchResultList() {
    // Null or empty input keeps the shared empty table, so a list never holds an empty page.
    if (!books || books->empty()) return;
    size_ = books->size();
    pages_ = std::make_shared<const Pages>(Pages{Page{std::move(books), 0}});
}

SearchResultList::SearchResultList(std::initializer_list<BookSearchModel> books)
    : SearchResultList(std::vector<BookSearchModel>(books)) {}

const BookSearchModel& SearchResultList::operator[](std::size_t index) const {
    const Pages& pages = *pages_;
    // The last page that starts at or before `index`.
    const auto after = std::upper_bound(pages.begin(), pages.end(), index,
                                        [](std::size_t i, const Page& p) { return i < p.start; });
    // upper_bound finds the first page that starts after index, so the page before it holds the
    // index. With starts 0 and 10, index 12 is offset 2 of the second page. index must be below
    // size().
    const Page& page = *(after - 1);
    return (*page.books)[index - page.start];
}

SearchResultList SearchResultList::appending(const SearchResultList& page) const {
    if (page.empty()) return *this;
    if (empty()) return page;
    auto pages = std::make_shared<Pages>();
    pages->reserve(pages_->size() + page.pages_->size());
    pages->insert(pages->end(), pages_->begin(), pages_->end());
    // Each appended page keeps its books, with its start shifted by this list's size; e.g. a page
    // at 0 appended to 15 books starts at 15.
    for (const Page& p : *page.pages_) pages->push_back(Page{p.books, size_ + p.start});
    return SearchResultList(std::shared_ptr<const Pages>(std::move(pages)));
}

bool operator==(const SearchResultList& a, const SearchResultList& b) {
    // A shared page table means the same books; otherwise sizes and then books are compared in
    // order, across page boundaries.
    if (a.pages_ == b.pages_) return true;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void toJson(nlohmann::ordered_json& out, const SearchResultList& list) {
    json_coding::writeArray(out, list.size(), [&](nlohmann::ordered_json& element, std::size_t i) { toJson(element, list[i]); });
}

}  // namespace vireloom
