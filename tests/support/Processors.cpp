/*
 * Measures how idle the processors are, pins threads to chosen ones and runs threads that keep
 * them busy. QuietestProcessors compares two samples of idle ticks; PinProcess applies PinThread
 * to each thread listed. A BusyJob's thread publishes its id, pins itself, then sets fReady, which
 * the constructor waits for; if that went well it computes until the destructor sets fStop and
 * joins it.
 */
#include "Processors.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <sched.h>
#include <unistd.h>

#include <OS.h>

#include "ProcessInfo.h"
#include "TestEnvironment.h"

namespace {

// Idle time (idle and iowait, in clock ticks) of every processor, from
// /proc/stat.
std::map<int, long long>
IdleTicks()
{
	std::map<int, long long> idle;
	std::ifstream stat("/proc/stat");
	std::string line;
	while (std::getline(stat, line)) {
		int cpu;
		long long user, nice, system, idleTicks, iowait;
		if (sscanf(line.c_str(), "cpu%d %lld %lld %lld %lld %lld", &cpu, &user,
				&nice, &system, &idleTicks, &iowait) == 6)
			idle[cpu] = idleTicks + iowait;
	}
	return idle;
}


cpu_set_t
SetOf(const std::vector<int>& processors)
{
	cpu_set_t set;
	CPU_ZERO(&set);
	for (int cpu : processors)
		CPU_SET(cpu, &set);
	return set;
}

}	// namespace


std::vector<int>
AllowedProcessors()
{
	std::vector<int> processors;
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) != 0)
		return processors;
	for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
		if (CPU_ISSET(cpu, &set))
			processors.push_back(cpu);
	}
	return processors;
}


std::vector<int>
QuietestProcessors(size_t count, bigtime_t sampleTime)
{
	std::vector<int> allowed = AllowedProcessors();
	std::map<int, long long> before = IdleTicks();
	snooze(sampleTime);
	std::map<int, long long> after = IdleTicks();
	// Pairs of idle ticks gained and processor. With gains of 10, 28 and 28 for processors 0, 1
	// and 2 and a count of 2, the order is 2, 1, 0, and the result, sorted by number again, is 1,
	// 2.
	std::vector<std::pair<long long, int>> byIdle;
	for (int cpu : allowed)
		byIdle.push_back({after[cpu] - before[cpu], cpu});
	// The most idle first; of equals, the higher number (the first
	// processors take most of the system's own work).
	std::sort(byIdle.begin(), byIdle.end(), [](auto a, auto b) {
		return a.first != b.first ? a.first > b.first : a.second > b.second;
	});
	std::vector<int> quietest;
	for (size_t i = 0; i < byIdle.size() && i < count; i++)
		quietest.push_back(byIdle[i].second);
	std::sort(quietest.begin(), quietest.end());
	return quietest;
}


bool
PinThread(pid_t thread, const std::vector<int>& processors)
{
	// An empty list gives an empty set, which the system refuses.
	cpu_set_t set = SetOf(processors);
	return sched_setaffinity(thread, sizeof(set), &set) == 0;
}


bool
PinProcess(pid_t pid, const std::vector<int>& processors)
{
	std::vector<ThreadInfo> threads = ThreadsOf(pid);
	bool pinned = !threads.empty();
	// PinThread stands before the &&, so the remaining threads are still pinned after one fails.
	for (const ThreadInfo& thread : threads)
		pinned = PinThread(thread.id, processors) && pinned;
	return pinned;
}


std::string
LoadAverages()
{
	std::istringstream in(ReadWholeFile("/proc/loadavg"));
	std::string one, five, fifteen;
	in >> one >> five >> fifteen;
	return one + ", " + five + ", " + fifteen;
}


BusyJob::BusyJob(int processor, Policy policy)
	:
	fProcessor(processor)
{
	fWorker = std::thread(&BusyJob::Run, this, policy);
	// The value -1 ends the wait too, so a job that could not be set up does not hang the
	// constructor.
	while (fReady.load() == 0)
		snooze(100);
}


BusyJob::~BusyJob()
{
	fStop = true;
	fWorker.join();
}


int64
BusyJob::ProcessorTime() const
{
	return ::ProcessorTime(getpid(), fThread.load());
}


void
BusyJob::Run(Policy policy)
{
	// Stored before fReady, so ProcessorTime has the thread's id once the constructor returns.
	fThread = gettid();
	sched_param param = {};
	// Thread 0 means the calling thread; SCHED_IDLE demands the zero priority in param.
	bool ready = PinThread(0, {fProcessor})
		&& (policy == Policy::kNormal
			|| sched_setscheduler(0, SCHED_IDLE, &param) == 0);
	fReady = ready ? 1 : -1;
	if (!ready)
		return;
	// Being volatile keeps the compiler from dropping results nobody reads. The start value must
	// not be 0, since shifts and xors would leave it 0.
	volatile uint64 state = 88172645463325252ull;
	while (!fStop.load(std::memory_order_relaxed)) {
		// The stop flag is read once per 4096 rounds, so nearly all the time goes into computing.
		for (int i = 0; i < 4096; i++) {
			uint64 x = state;
			x ^= x << 13;
			x ^= x >> 7;
			x ^= x << 17;
			state = x;
		}
	}
}


BusyJobs::BusyJobs(const std::vector<int>& processors, BusyJob::Policy policy)
{
	for (int cpu : processors)
		fJobs.push_back(std::make_unique<BusyJob>(cpu, policy));
}


bool
BusyJobs::AreReady() const
{
	for (const auto& job : fJobs) {
		if (!job->IsReady())
			return false;
	}
	// With no jobs at all the answer is false.
	return !fJobs.empty();
}


int64
BusyJobs::ProcessorTime() const
{
	int64 total = 0;
	for (const auto& job : fJobs)
		total += job->ProcessorTime();
	return total;
}
