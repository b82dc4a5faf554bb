#pragma once

namespace vireloom::bench {

// The start-up and reply timings (modes prepare-start, settle and reply; see StartupTimings.cpp).
int startupTimings(int argc, char** argv);

}  // namespace vireloom::bench
