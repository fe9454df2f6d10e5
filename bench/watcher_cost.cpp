// What the watcher costs a normal job: a processor-bound job of normal
// priority, pinned to one processor, runs in rounds alone (the watcher
// suspended with the Start/Stop button) and with the watcher spinning on the
// same processor (watching, no listed application active: the program's own
// window is the active one). The rounds alternate in the order with, alone,
// alone, with, so both kinds see the same machine and neither always comes
// first; the figure is the job's speed with the watcher against its speed
// alone.
#include <sched.h>

#include <cstdint>

#include <benchmark/benchmark.h>

#include <OS.h>

#include "ProcessInfo.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

const bigtime_t kRoundTime = 250000;
const int kRounds = 12;


bool
PinThread(pid_t thread, int cpu)
{
	cpu_set_t set;
	CPU_ZERO(&set);
	CPU_SET(cpu, &set);
	return sched_setaffinity(thread, sizeof(set), &set) == 0;
}


// The last processor this process may run on.
int
LastAllowedProcessor()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) != 0)
		return 0;
	int last = 0;
	for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
		if (CPU_ISSET(cpu, &set))
			last = cpu;
	}
	return last;
}


// Work units done in the round's time on the calling thread.
uint64_t
RunJob(bigtime_t duration)
{
	uint64_t units = 0;
	uint64_t state = 88172645463325252ull;
	bigtime_t end = system_time() + duration;
	while (system_time() < end) {
		for (int i = 0; i < 4096; i++) {
			state ^= state << 13;
			state ^= state >> 7;
			state ^= state << 17;
		}
		benchmark::DoNotOptimize(state);
		units++;
	}
	return units;
}


void
BM_WatcherCostToPinnedJob(benchmark::State& state)
{
	TestSession session("application/x-vnd.tobrel-watcher-bench");
	std::unique_ptr<TobrelProgram> watcher = StartWatchingTheBrowser(session);
	if (watcher == nullptr) {
		state.SkipWithError("the watcher program did not start");
		return;
	}
	pid_t pid = watcher->Pid();
	pid_t watcherThread = -1;
	int cpu = LastAllowedProcessor();
	for (const ThreadInfo& thread : ThreadsOf(pid)) {
		PinThread(thread.id, cpu);
		if (thread.name == "wuffring_thread")
			watcherThread = thread.id;
	}
	if (watcherThread < 0 || !PinThread(0, cpu)) {
		state.SkipWithError("cannot find or pin the watcher thread");
		return;
	}

	double aloneUnits = 0;
	double withUnits = 0;
	int64 watcherTimeWith = 0;
	int64 watcherTimeUnpinned = 0;
	bool watching = true;
	for (auto _ : state) {
		// The processor warmed up by the job before the first round.
		RunJob(kRoundTime / 2);
		for (int round = 0; round < kRounds; round++) {
			bool wantWatching = round % 4 == 0 || round % 4 == 3;
			if (wantWatching != watching) {
				watcher->PressStartStop();
				watching = wantWatching;
				snooze(20000);
			}
			int64 before = ProcessorTime(pid, watcherThread);
			uint64_t units = RunJob(kRoundTime);
			int64 spent = ProcessorTime(pid, watcherThread) - before;
			if (watching) {
				withUnits += (double)units;
				watcherTimeWith += spent;
			} else
				aloneUnits += (double)units;
		}
		// How much the watcher spins when it has the processor to itself.
		if (!watching) {
			watcher->PressStartStop();
			watching = true;
		}
		int64 before = ProcessorTime(pid, watcherThread);
		snooze(kRoundTime);
		watcherTimeUnpinned += ProcessorTime(pid, watcherThread) - before;
	}
	if (watching)
		watcher->PressStartStop();

	double rounds = (double)kRounds / 2 * (double)state.iterations();
	state.counters["job_speed_with_watcher_percent"]
		= aloneUnits > 0 ? 100.0 * withUnits / aloneUnits : 0;
	state.counters["watcher_cpu_share_beside_job_percent"]
		= 100.0 * (double)watcherTimeWith / (rounds * (double)kRoundTime * 1000);
	state.counters["watcher_cpu_share_alone_percent"]
		= 100.0 * (double)watcherTimeUnpinned
			/ ((double)state.iterations() * (double)kRoundTime * 1000);
}
BENCHMARK(BM_WatcherCostToPinnedJob)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
