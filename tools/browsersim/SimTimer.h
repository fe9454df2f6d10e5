// A thread that runs jobs at their time: the windows that open later and the
// scripting messages whose answer is held back. Jobs run one at a time on
// the timer's thread, in order of their time.
#ifndef SIM_TIMER_H
#define SIM_TIMER_H

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <SupportDefs.h>

class SimTimer {
public:
	class Job {
	public:
		virtual ~Job() = default;
		virtual void Run() = 0;
	};

	SimTimer() = default;
	~SimTimer();

	SimTimer(const SimTimer&) = delete;
	SimTimer& operator=(const SimTimer&) = delete;

	// Runs job about delay microseconds from now. After Stop, the job is
	// dropped at once.
	void Schedule(bigtime_t delay, std::unique_ptr<Job> job);

	// Ends the thread; jobs that have not run are dropped (destroyed
	// without running).
	void Stop();

private:
	void Loop();

	std::mutex fLock;
	std::condition_variable fChanged;
	std::multimap<bigtime_t, std::unique_ptr<Job>> fJobs;
	std::thread fThread;
	bool fStopped = false;
};

#endif // SIM_TIMER_H
