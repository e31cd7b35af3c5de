// Empties the processor's caches of the process's memory, for the latency of
// work that the program does once in a while with other work between: its
// data and code are then no longer in the caches, as a benchmark that
// repeats the work back to back keeps them. Every line of the process's
// anonymous memory (heap, stacks) and of its program's and libraries' code
// and data is flushed from every cache level. The mappings are read once and again when
// refresh() is called (after the work allocated much).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ovr::bench
{

class ColdCaches
{
  public:
    ColdCaches();
    // Reads the process's mappings again.
    void refresh();
    // Flushes every line of them; returns when the flushes are done.
    void flush() const;
    // The bytes flush() goes over.
    std::size_t bytes() const;

  private:
    struct Range
    {
        const char* begin;
        const char* end;
    };
    std::vector<Range> m_ranges;
    std::string m_program;
};

} // namespace ovr::bench
