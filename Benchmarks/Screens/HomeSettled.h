#pragma once
#include <cstddef>
#include <string>

#include "Platform/Console.h"
#include "Services/ModelManagerImpl.h"

namespace vireloom::bench {

// Whether a start has come to rest on Home: Home has appeared, its shelf holds the library's `books`
// books and the stored suggestions are in (`suggestions` of them; any number when 0).
class HomeSettled {
public:
    HomeSettled(std::size_t books, std::size_t suggestions) : books_(books), suggestions_(suggestions) {
        listener_ = Console::addListener([this](const std::string& line) {
            if (line == "===> HomeViewController did appear") appeared_ = true;
        });
    }
    ~HomeSettled() { Console::removeListener(listener_); }
    HomeSettled(const HomeSettled&) = delete;
    HomeSettled& operator=(const HomeSettled&) = delete;

    bool appeared() const { return appeared_; }
    bool operator()() const {
        auto& store = ModelManagerImpl::shared();
        if (!appeared_ || store.libraryPublisher.value().size() != books_) return false;
        const std::size_t shown = store.suggestionBookPublisher.value().size();
        return suggestions_ > 0 ? shown == suggestions_ : shown > 0;
    }

private:
    std::size_t books_, suggestions_;
    bool appeared_ = false;
    int listener_ = 0;
};

}  // namespace vireloom::bench
