// Time stamps of the window's start, for the start-up benchmark. Off unless
// the environment variable SLICEWATCHER_START_TIMES is set: then each mark
// writes "start-time: LABEL MICROSECONDS" to stderr, the wall clock in
// microseconds since 1970, which the benchmark sets against the moment it
// started the process. A normal run writes nothing and pays one look at the
// environment.
#pragma once

void MarkStartTime(const char* label);
