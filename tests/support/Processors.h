// Where processes and threads run, for the benchmarks that measure what the
// work of one process takes from another's: the processors this process may
// use, the quietest of them on a shared machine, pinning a thread or a whole
// process to some of them, and busy jobs that keep a processor computing.
#ifndef PROCESSORS_H
#define PROCESSORS_H

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include <SupportDefs.h>

// The processors this process may run on, in ascending order.
std::vector<int> AllowedProcessors();

// Of the allowed processors, the count that spent the most time idle over
// the sample time (in microseconds), so that the work of other users of a
// shared machine falls elsewhere as far as it can. Fewer when fewer are
// allowed.
std::vector<int> QuietestProcessors(size_t count, bigtime_t sampleTime = 300000);

// Lets the thread run only on the processors; false when the system refuses.
bool PinThread(pid_t thread, const std::vector<int>& processors);
// The same for every thread the process has now. Threads it makes later
// run where the thread that makes them may run.
bool PinProcess(pid_t pid, const std::vector<int>& processors);

// The machine's load averages as uptime shows them: "2.94, 2.31, 3.31".
std::string LoadAverages();

// A thread that computes without pause on one processor until the object
// goes: a normal-priority job, or one under SCHED_IDLE.
class BusyJob {
public:
	enum class Policy { kNormal, kIdle };

	explicit BusyJob(int processor, Policy policy = Policy::kNormal);
	~BusyJob();

	BusyJob(const BusyJob&) = delete;
	BusyJob& operator=(const BusyJob&) = delete;

	// Whether the thread runs where and how it was asked to.
	bool IsReady() const { return fReady.load() == 1; }
	int Processor() const { return fProcessor; }
	// Nanoseconds the thread has spent on a processor.
	int64 ProcessorTime() const;

private:
	void Run(Policy policy);

	const int fProcessor;
	std::atomic<int> fReady{0};		// 1 ready, -1 failed
	std::atomic<bool> fStop{false};
	std::atomic<pid_t> fThread{-1};
	std::thread fWorker;
};

// One BusyJob on each of the processors.
class BusyJobs {
public:
	explicit BusyJobs(const std::vector<int>& processors,
		BusyJob::Policy policy = BusyJob::Policy::kNormal);

	bool AreReady() const;
	// The processor time of all the jobs together, in nanoseconds.
	int64 ProcessorTime() const;
	size_t Count() const { return fJobs.size(); }

private:
	std::vector<std::unique_ptr<BusyJob>> fJobs;
};

#endif // PROCESSORS_H
