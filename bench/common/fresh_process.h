// Work measured once in a process of its own. What the program does once, at
// start-up, it does on a heap that never grew, in tables never filled, with
// nothing of it in the processor's caches; repeating the work in one process
// measures it warm. Here the benchmark program starts itself again with the
// work's name, the new process does the work once and prints what it
// measured, and the caller gets those figures.
//
// The programs that link vora_bench_ratio_main answer such a start before
// the benchmarks run (ratio_main.cpp).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ovr::bench
{

using Figures = std::map<std::string, double>;
// The work, given the arguments of runFresh; it returns its figures.
using FreshWork = std::function<Figures(const std::vector<std::string>& arguments)>;

// Registers work by a name; call it from a namespace-scope initialiser.
bool addFreshWork(std::string name, FreshWork work);

// Runs the named work once in a new process of this program (with this
// process's environment and processor affinity) and returns its figures.
// Throws std::runtime_error when the process cannot be started, fails or
// reports nothing.
Figures runFresh(const std::string& name, const std::vector<std::string>& arguments);

// For main: when this process was started by runFresh, does the work, prints
// its figures and returns the exit code; otherwise returns -1 and does
// nothing.
int runFreshWorkIfAsked(int argc, char** argv);

} // namespace ovr::bench
