#pragma once

namespace vireloom {

// Tells the screen factory how to make the screens that bases, managers and ads open (Home, a
// book in listen mode). Called when the app delegate is made; calling it again changes nothing.
void registerScreens();

}  // namespace vireloom
