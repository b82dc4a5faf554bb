#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace vireloom {

class DisposeBag;

// Ends a subscription or a scheduled item. Copies share one state; disposing runs every
// registered action once, and an action added after disposal runs at once.
class Disposable {
public:
    Disposable();
    explicit Disposable(std::function<void()> action);

    void dispose() const;
    bool isDisposed() const;
    void add(std::function<void()> action) const;
    void add(const Disposable& child) const;
    void disposed(DisposeBag& bag) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Disposes everything it holds when it dies (or when emptied).
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag();

    void insert(const Disposable& d);
    void clear();
    std::size_t size() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_ = makeImpl();
    static std::shared_ptr<Impl> makeImpl();
};

}  // namespace vireloom
