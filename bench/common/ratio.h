// Benchmarks measured against an anchor: a plain piece of work on the same
// input (a bare JSON parse of the same bytes, a bare fill of the same window)
// that says how much our own work costs on top of what cannot be avoided.
// A program that links vora_bench_ratio_main prints, after the usual table,
// one line per pair: "BM_Ours / BM_Anchor = 1.84" (real time per iteration),
// or with what else it compares in brackets: "BM_Ours / BM_Anchor = 1.84
// (cpu_time)".
#pragma once

#include <string>

namespace ovr::bench
{

// What a pair compares, median to median over the repetitions: the real time
// per iteration; the CPU time of the benchmark's thread per iteration
// (kCpuTime), which the time slices that other processes take from a busy
// core do not stretch; or any counter both report, by its name (the CPU time
// of all threads of a piece of work that runs on several, a cold figure
// taken in a fresh process).
inline constexpr const char* kRealTime = "";
inline constexpr const char* kCpuTime = "cpu_time";

// Registers a pair by the benchmarks' full names (with their arguments, as
// the table shows them); call it from a namespace-scope initialiser.
bool addRatio(std::string measured, std::string anchor, std::string compared = kRealTime);

} // namespace ovr::bench
