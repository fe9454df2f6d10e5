// What the preloaded watcher counter (watcher_counter.cpp) shares with
// bench_watcher_allocations through a mapped file.
#ifndef WATCHER_COUNTS_H
#define WATCHER_COUNTS_H

#include <cstdint>

// The name the program gives its watcher thread.
const char* const kWatcherThreadName = "wuffring_thread";

struct WatcherCounts {
	int32_t thread;			// the watcher thread's id, once it has paused
	int32_t reserved;
	uint64_t allocations;	// malloc and its kin, on the watcher thread
	uint64_t pauses;		// clock_nanosleep, on the watcher thread
};

#endif // WATCHER_COUNTS_H
