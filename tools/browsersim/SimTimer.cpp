/*
 * Schedule files each job under its absolute due time and starts the thread on first use. Loop
 * sleeps until the earliest is due, then runs and destroys it with fLock released, so a job may
 * itself call Schedule.
 */
#include "SimTimer.h"

#include <chrono>

#include <OS.h>


SimTimer::~SimTimer()
{
	Stop();
}


void
SimTimer::Schedule(bigtime_t delay, std::unique_ptr<Job> job)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fStopped)
		return;
	if (!fThread.joinable())
		fThread = std::thread(&SimTimer::Loop, this);
	fJobs.emplace(system_time() + delay, std::move(job));
	fChanged.notify_all();
}


void
SimTimer::Stop()
{
	std::multimap<bigtime_t, std::unique_ptr<Job>> dropped;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopped = true;
		dropped.swap(fJobs);
		fChanged.notify_all();
	}
	// A job may call Stop on the timer's own thread, which cannot join itself; Loop then ends once
	// that job returns.
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
	// The jobs are destroyed here, outside the lock.
}


void
SimTimer::Loop()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fStopped) {
		if (fJobs.empty()) {
			fChanged.wait(lock);
			continue;
		}
		bigtime_t due = fJobs.begin()->first;
		bigtime_t now = system_time();
		if (due > now) {
			fChanged.wait_for(lock, std::chrono::microseconds(due - now));
			continue;
		}
		std::unique_ptr<Job> job = std::move(fJobs.begin()->second);
		fJobs.erase(fJobs.begin());
		lock.unlock();
		job->Run();
		job.reset();
		lock.lock();
	}
}
