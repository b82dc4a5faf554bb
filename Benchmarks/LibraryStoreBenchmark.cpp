#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "Services/UserDefaultService.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {
// A library of `books` books with 12 chapters of about 4 KB of text each.
std::vector<BookModel> makeLibrary(int books) {
    std::vector<BookModel> library;
    library.reserve(books);
    std::string text;
    for (int i = 0; text.size() < 4000; ++i) text += "Sentence " + std::to_string(i) + " of a chapter summary. ";
    for (int b = 0; b < books; ++b) {
        BookModel book;
        book.id = std::to_string(1700000000 + b);
        book.title = "Book " + book.id;
        book.thumb = "book_sample_7";
        book.introduction = text.substr(0, 600);
        book.author = "Author";
        book.language = "en";
        book.openTime = book.createdDate = 1700000000 + b;
        book.lastReadPercent = 100.0f / 12;
        book.format = "key_idea";
        for (int c = 0; c < 12; ++c)
            book.chapters.push_back(ChapterModel{"c" + std::to_string(c), "Chapter " + std::to_string(c), text,
                                                 {"First idea", "Second idea"}, true, book.id + "_c" + std::to_string(c)});
        library.push_back(std::move(book));
    }
    return library;
}

struct Store {
    fs::path folder;
    std::unique_ptr<UserDefaultService> service;
    explicit Store(int books) {
        folder = fs::temp_directory_path() / ("vireloom-bench-" + std::to_string(std::random_device{}()));
        service = std::make_unique<UserDefaultService>(folder);
        service->setLibrary(makeLibrary(books));
    }
    ~Store() {
        service.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void setBytes(benchmark::State& state, const Store& store) {
    auto text = store.service->keyValueStore().text("library");
    state.counters["library_bytes"] = static_cast<double>(text ? text->size() : 0);
}
}  // namespace

// Read: fetch the stored text and decode it.
static void BM_LibraryRead(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store.service->library());
    setBytes(state, store);
}

// Write: encode the list and store it in one durable transaction.
static void BM_LibraryWrite(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    auto library = store.service->library();
    for (auto _ : state) {
        library[0].lastReadPercent += 1;
        store.service->setLibrary(library);
    }
    setBytes(state, store);
}

// One library operation as the state store does it: read, change one book, write the whole list back.
static void BM_LibraryOperation(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto library = store.service->library();
        library.back().lastReadChapter += 1;
        store.service->setLibrary(library);
    }
    setBytes(state, store);
}

BENCHMARK(BM_LibraryRead)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryWrite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryOperation)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
