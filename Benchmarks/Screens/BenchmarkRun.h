#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace vireloom::bench {

// Runs the benchmarks the command line picks, then `table` (the closing table of figures); false when
// the command line holds an argument Google Benchmark does not know.
inline bool runBenchmarks(int& argc, char** argv, const std::function<void()>& table) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    table();
    std::fflush(stdout);
    return true;
}

}  // namespace vireloom::bench
