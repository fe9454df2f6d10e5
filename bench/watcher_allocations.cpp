// The watcher's polls in the real program: heap allocations per poll and
// polls per second of tobrel's own watcher thread (NagApplication::MyThread
// in build/bin/tobrel), counted by a library preloaded into the program
// (preload/watcher_counter.cpp) on that thread alone; every poll is one
// pause. Measured over a fixed span in two states:
// - an unlisted application active (a stand-in browser under a signature
//   no NagApp entry names): a poll sends nothing and must allocate nothing;
// - a listed stand-in browser with one window active: one scan of one
//   window a poll, which allocates, so the counting is seen to work.
// The baseline, in the same run: a thread of this process at the watcher's
// priority that does nothing but snooze(1), the pace no poll can beat.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <OS.h>

#include "BrowserSim.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"
#include "preload/watcher_counts.h"

namespace {

const bigtime_t kSpan = 1000000;
const int kRounds = 3;
const char* const kUnlistedSignature = "application/x-vnd.Other-Browser";


// The counts the preloaded library keeps, mapped from their file.
class SharedCounts {
public:
	explicit SharedCounts(const std::string& path)
		:
		fPath(path)
	{
		int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
			0600);
		if (fd < 0)
			return;
		if (ftruncate(fd, sizeof(WatcherCounts)) == 0) {
			void* mapped = mmap(nullptr, sizeof(WatcherCounts),
				PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
			if (mapped != MAP_FAILED)
				fCounts = static_cast<WatcherCounts*>(mapped);
		}
		close(fd);
	}

	~SharedCounts()
	{
		if (fCounts != nullptr)
			munmap(fCounts, sizeof(WatcherCounts));
	}

	bool IsValid() const { return fCounts != nullptr; }
	const std::string& Path() const { return fPath; }

	uint64 Allocations() const
		{ return __atomic_load_n(&fCounts->allocations, __ATOMIC_RELAXED); }
	uint64 Pauses() const
		{ return __atomic_load_n(&fCounts->pauses, __ATOMIC_RELAXED); }

private:
	std::string fPath;
	WatcherCounts* fCounts = nullptr;
};


struct Span {
	double allocationsPerPoll;
	double pollsPerSecond;
};


Span
Measure(const SharedCounts& counts)
{
	uint64 allocations = counts.Allocations();
	uint64 pauses = counts.Pauses();
	bigtime_t start = system_time();
	snooze(kSpan);
	double seconds = (double)(system_time() - start) / 1e6;
	double polls = (double)(counts.Pauses() - pauses);
	return { polls > 0 ? (double)(counts.Allocations() - allocations) / polls : -1,
		polls / seconds };
}


// Polls per second of a thread at the watcher's priority that only pauses.
double
SnoozeAloneRate()
{
	struct Shared {
		std::atomic<bool> stop{false};
		std::atomic<int64> pauses{0};
	} shared;
	thread_id thread = spawn_thread([](void* data) -> status_t {
		Shared* shared = static_cast<Shared*>(data);
		while (!shared->stop.load(std::memory_order_relaxed)) {
			snooze(1);
			shared->pauses.fetch_add(1, std::memory_order_relaxed);
		}
		return B_OK;
	}, "snooze alone", B_LOWEST_ACTIVE_PRIORITY, &shared);
	resume_thread(thread);
	snooze(100000);
	int64 before = shared.pauses.load();
	bigtime_t start = system_time();
	snooze(kSpan);
	double rate = (double)(shared.pauses.load() - before)
		/ ((double)(system_time() - start) / 1e6);
	shared.stop = true;
	status_t result;
	wait_for_thread(thread, &result);
	return rate;
}

}	// namespace


int
main()
{
	TestSession session("application/x-vnd.tobrel-watcher-bench");
	RegistrarGuard registrar(session.Environment());
	SharedCounts counts(session.Environment().Root() + "/watcher.counts");
	if (!counts.IsValid()) {
		fprintf(stderr, "watcher_allocations: no file for the counts\n");
		return 1;
	}
	WriteTobrelFiles(session, ListingSettings(true));
	TobrelProgram tobrel(session, TobrelLaunch::Through({"/usr/bin/env",
		"LD_PRELOAD=" + BinaryPath("libbench_watcher_counter.so"),
		"TOBREL_COUNT_FILE=" + counts.Path()}));
	if (!tobrel.Started()) {
		fprintf(stderr, "watcher_allocations: tobrel did not start\n");
		return 1;
	}
	BrowserSim unlisted(session, WindowArgs("News", 640, 480), 1,
		kUnlistedSignature, BrowserSim::Log::kNone);
	BrowserSim listed(session, WindowArgs("News", 640, 480), 1,
		kBrowserSignature, BrowserSim::Log::kNone);
	if (!unlisted.Started() || !listed.Started()) {
		fprintf(stderr, "watcher_allocations: a stand-in did not start\n");
		return 1;
	}

	std::vector<double> unlistedAllocations, unlistedRate;
	std::vector<double> listedAllocations, listedRate;
	std::vector<double> aloneRate;
	for (int round = 0; round < kRounds; round++) {
		for (BrowserSim* browser : { &unlisted, &listed }) {
			if (!browser->Activate() || !browser->WaitUntilActive(10.0)) {
				fprintf(stderr, "watcher_allocations: cannot activate a"
					" stand-in\n");
				return 1;
			}
			// The first poll in the state may set up what lasts (a
			// connection).
			snooze(100000);
			Span span = Measure(counts);
			bool isListed = browser == &listed;
			(isListed ? listedAllocations : unlistedAllocations)
				.push_back(span.allocationsPerPoll);
			(isListed ? listedRate : unlistedRate).push_back(span.pollsPerSecond);
		}
		aloneRate.push_back(SnoozeAloneRate());
	}
	if (counts.Pauses() == 0) {
		fprintf(stderr, "watcher_allocations: the watcher thread was never"
			" seen to pause (is the counter preloaded?)\n");
		return 1;
	}

	printf("tobrel's watcher thread, the median of %d spans of %.1f s:\n",
		kRounds, kSpan / 1e6);
	printf("  unlisted application active: %.2f allocations a poll, %.0f"
		" polls a second\n", Median(unlistedAllocations), Median(unlistedRate));
	printf("  listed browser of 1 window active: %.2f allocations a poll,"
		" %.0f polls a second\n", Median(listedAllocations), Median(listedRate));
	printf("  a thread at the same priority that only calls snooze(1): %.0f"
		" pauses a second\n", Median(aloneRate));
	return 0;
}
