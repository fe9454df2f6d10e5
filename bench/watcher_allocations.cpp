// The watcher's poll when the active application is not listed: heap
// allocations per poll (counted on the polling thread by wrapping malloc and
// its kin) and polls per second. A poll is what the watcher thread does in
// its loop: snooze(1), the active application's record from the roster, and
// the scan call KillWindow makes (WindowScanner::Run). The baselines, in the
// same run: a poll while a listed application is active (one scan of one
// window, which must show allocations, so the counting is seen to work), and
// a loop of snooze(1) alone, the pace the poll cannot beat.
#include <atomic>
#include <cstdlib>
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <OS.h>
#include <String.h>

#include "BrowserSim.h"
#include "CompiledWindowRules.h"
#include "TestSession.h"
#include "TobrelProgram.h"
#include "WindowScanner.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Constant-initialised, so touching them never allocates.
thread_local bool tCounting = false;
std::atomic<int64_t> sAllocations{0};

inline void
Count()
{
	if (tCounting)
		sAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

void*
malloc(size_t size)
{
	Count();
	return __libc_malloc(size);
}


void*
calloc(size_t count, size_t size)
{
	Count();
	return __libc_calloc(count, size);
}


void*
realloc(void* pointer, size_t size)
{
	Count();
	return __libc_realloc(pointer, size);
}


void*
memalign(size_t alignment, size_t size)
{
	Count();
	return __libc_memalign(alignment, size);
}


void*
aligned_alloc(size_t alignment, size_t size)
{
	Count();
	return __libc_memalign(alignment, size);
}


int
posix_memalign(void** pointer, size_t alignment, size_t size)
{
	Count();
	*pointer = __libc_memalign(alignment, size);
	return *pointer != nullptr ? 0 : ENOMEM;
}

}	// extern "C"

namespace {

// The stand-in browser, active, with one ordinary browser window; the
// settings list it or not.
struct PollSetup {
	explicit PollSetup(bool listed)
		:
		session("application/x-vnd.tobrel-watcher-bench"),
		settings(ListingSettings(false, listed ? kBrowserSignature
			: "application/x-vnd.Other-Browser").c_str()),
		rules(BString(kNagList))
	{
		browser = StartActiveBrowser(session, WindowArgs("News", 640, 480), 1);
		notices = new BLooper("notices");
		notices->Run();
	}

	~PollSetup()
	{
		notices->Lock();
		notices->Quit();
	}

	TestSession session;
	BString settings;
	CompiledWindowRules rules;
	std::unique_ptr<BrowserSim> browser;
	BLooper* notices;
};


void
Poll(const WindowScanner& scanner, app_info& record)
{
	snooze(1);
	be_roster->GetActiveAppInfo(&record);
	scanner.Run(record);
}


void
MeasurePolls(benchmark::State& state, bool listed)
{
	PollSetup setup(listed);
	if (setup.browser == nullptr) {
		state.SkipWithError("the stand-in browser did not start");
		return;
	}
	WindowScanner scanner(setup.settings, setup.rules, kBrowserSuite,
		setup.notices);
	app_info record;
	// The first poll may set up what lasts (the roster's page, a connection).
	Poll(scanner, record);

	sAllocations = 0;
	tCounting = true;
	for (auto _ : state)
		Poll(scanner, record);
	tCounting = false;

	state.counters["allocations_per_poll"] = benchmark::Counter(
		(double)sAllocations.load(), benchmark::Counter::kAvgIterations);
	state.counters["polls_per_second"] = benchmark::Counter(
		(double)state.iterations(), benchmark::Counter::kIsRate);
}


void
BM_PollUnlistedApplication(benchmark::State& state)
{
	MeasurePolls(state, false);
}
BENCHMARK(BM_PollUnlistedApplication)->MinTime(1.0)->UseRealTime()
	->Unit(benchmark::kMicrosecond);


void
BM_PollListedApplication(benchmark::State& state)
{
	MeasurePolls(state, true);
}
BENCHMARK(BM_PollListedApplication)->MinTime(1.0)->UseRealTime()
	->Unit(benchmark::kMicrosecond);


void
BM_Snooze1Alone(benchmark::State& state)
{
	for (auto _ : state)
		snooze(1);
	state.counters["polls_per_second"] = benchmark::Counter(
		(double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Snooze1Alone)->MinTime(1.0)->UseRealTime()
	->Unit(benchmark::kMicrosecond);


// The same unlisted poll on a thread like the watcher's: spawned at
// priority 1 (idle scheduling), for one second.
void
BM_WatcherThreadPollRate(benchmark::State& state)
{
	PollSetup setup(false);
	if (setup.browser == nullptr) {
		state.SkipWithError("the stand-in browser did not start");
		return;
	}
	struct Shared {
		WindowScanner* scanner;
		std::atomic<bool> stop{false};
		std::atomic<int64_t> polls{0};
		std::atomic<int64_t> allocations{0};
	};
	WindowScanner scanner(setup.settings, setup.rules, kBrowserSuite,
		setup.notices);
	for (auto _ : state) {
		Shared shared;
		shared.scanner = &scanner;
		thread_id thread = spawn_thread([](void* data) -> status_t {
			Shared* shared = static_cast<Shared*>(data);
			app_info record;
			Poll(*shared->scanner, record);
			int64_t before = sAllocations.load();
			tCounting = true;
			while (!shared->stop.load(std::memory_order_relaxed)) {
				Poll(*shared->scanner, record);
				shared->polls.fetch_add(1, std::memory_order_relaxed);
			}
			tCounting = false;
			shared->allocations = sAllocations.load() - before;
			return B_OK;
		}, "wuffring_thread", B_LOWEST_ACTIVE_PRIORITY, &shared);
		resume_thread(thread);
		snooze(1000000);
		shared.stop = true;
		status_t result;
		wait_for_thread(thread, &result);
		state.counters["polls_per_second"] = (double)shared.polls.load();
		state.counters["allocations_per_poll"] = shared.polls.load() > 0
			? (double)shared.allocations.load() / (double)shared.polls.load() : 0;
	}
}
BENCHMARK(BM_WatcherThreadPollRate)->Iterations(1)->UseRealTime()
	->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
