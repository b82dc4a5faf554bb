#pragma once

namespace vireloom {

// Told when a progress ring has filled to 100 %.
class CircularProgressDelegate {
public:
    virtual ~CircularProgressDelegate() = default;
    virtual void progressDidFinish() = 0;
};

}  // namespace vireloom
