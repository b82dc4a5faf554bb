#pragma once
#include <memory>

namespace vireloom {

class ViewController;

// Replaces `presenter` by a new Home: presents Home from it (animated); once that presentation
// has finished, the presenter dismisses it without animation and Home becomes the root screen of
// the key window. Used when the app-open flow ends over the splash screen.
void handOverToHome(const std::shared_ptr<ViewController>& presenter);

}  // namespace vireloom
