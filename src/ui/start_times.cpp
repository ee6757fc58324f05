/*
 * Prints a labelled wall-clock stamp to stderr and flushes it at once, if an environment variable
 * switches this on.
 */
#include "ui/start_times.h"

#include "ui/native.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

void MarkStartTime(const char* label)
{
    // Looked up on the first call only; later changes have no effect.
    static const bool enabled = std::getenv("SLICEWATCHER_START_TIMES") != nullptr;
    if (!enabled)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "start-time: %s %lld\n", label,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stderr);
}

void layer::MarkStartTime(const char* label) { ::MarkStartTime(label); }
