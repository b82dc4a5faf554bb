#pragma once

namespace vireloom {

// How a presented screen covers the window.
enum class ModalPresentationStyle {
    pageSheet,       // the default: a card from near the top, the presenter stays visible behind a dim
    formSheet,       // on a phone the same card as the page sheet
    fullScreen,      // fills the window as the root does (Window::screenRect); the presenter disappears (its hooks run)
    overFullScreen,  // fills the window as full screen does; the presenter stays underneath, its hooks do not run
    custom,          // transparent over the whole window, the presenter stays visible (pickers, popups)
    bottomSheet,     // a card of a given height from the bottom over a dim (see BottomSheetOptions)
};

// How the presented screen comes in and goes out.
enum class ModalTransitionStyle { coverVertical, crossDissolve };

// Transition durations, in seconds of the main scheduler's clock.
struct TransitionDurations {
    static constexpr double push = 0.35;
    static constexpr double present = 0.4;
    static constexpr double crossDissolve = 0.3;
    static constexpr double sheetSnapBack = 0.25;
};

// What a bottom sheet asks of its presentation. Screens override ViewController::bottomSheetOptions.
struct BottomSheetOptions {
    double height = 0;          // content height; 0 or more than fits means as tall as the top offset allows
    double cornerRadius = 8;    // top corners
    double topOffset = 21;      // the sheet never comes closer to the window's top than this
    double dimAlpha = 0.7;      // black behind the sheet
    bool tapDimToDismiss = true;
    bool dragToDismiss = true;
    double transitionDuration = 0.5;
};

}  // namespace vireloom
