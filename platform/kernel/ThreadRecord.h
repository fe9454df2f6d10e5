// What the platform knows of one thread made by spawn_thread, shared between
// the thread itself and the threads that steer it.
//
// The thread moves through these phases, each change made under fLock:
//
//   starting --(id known)--> at gate --(resume)--> running <--> suspended
//                               |                    |
//                               | (killed)           | (killed, at a safe point)
//                               v                    v
//                            finished          parked for good
//                               ^
//   running --(func returns)----+
//
// A running thread inside a BlockingWait (fWaitDepth > 0) counts as at rest
// for kill_thread. Suspension and kill take effect only when the thread
// itself passes a safe point; nothing stops it from outside.
#ifndef _KITS_THREAD_RECORD_H
#define _KITS_THREAD_RECORD_H

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

#include <OS.h>

namespace kits {

class ThreadRecord {
public:
	ThreadRecord(thread_func func, void* data, const char* name,
		int32 priority, uint64 serial);

	ThreadRecord(const ThreadRecord&) = delete;
	ThreadRecord& operator=(const ThreadRecord&) = delete;

	// The record of the calling thread; NULL for threads not made by
	// spawn_thread.
	static ThreadRecord* Current();
	static void SetCurrent(ThreadRecord* record);

	// Set once at creation, read without the lock.
	int32 Priority() const { return fPriority; }
	uint64 Serial() const { return fSerial; }

	// The Linux name the thread gives itself: at most 15 bytes of its name.
	void CopyLinuxName(char* name, size_t size) const;

	// The thread's own side.
	void PublishId(thread_id id);
	// Waits until the first resume. False when the thread was killed first
	// and is to end without running its function.
	bool WaitAtGate();
	status_t Run() { return fFunc(fData); }
	void Finish(status_t result);
	void PassSafePoint();
	void EnterWait();
	void LeaveWait();

	// The spawner's side.
	void SetHandle(pthread_t handle);
	thread_id WaitForId();

	// What other threads ask. A thread that was killed or has finished is
	// gone for all but Kill and WaitForExit.
	thread_id Id() const;
	status_t Resume();
	status_t Suspend();
	// Returns once the thread is at rest; from its next safe point on it
	// never runs code of its own again.
	status_t Kill();
	status_t WaitForExit(status_t* exitValue);
	status_t GetInfo(thread_info* info) const;
	status_t Rename(const char* name);
	// True when the thread is live and goes by that name.
	bool IsLiveAndNamed(const char* name) const;
	// True when the function has returned (and the thread was not killed):
	// its result has been collected and the record may go.
	bool HasFinished() const;

private:
	enum class Phase {
		kStarting,
		kAtGate,
		kRunning,
		kSuspended,
		kParkedForGood,
		kFinished,
	};

	bool IsGone() const;
	bool IsAtRest() const;
	void UpdateAsked();
	void ParkWhileAsked(std::unique_lock<std::mutex>& lock);

	const thread_func fFunc;
	void* const fData;
	const int32 fPriority;
	const uint64 fSerial;

	mutable std::mutex fLock;
	std::condition_variable fWake;		// the thread waits on it
	std::condition_variable fChanged;	// the others wait on it
	// Set while a suspension or a kill is pending, so that a safe point
	// with nothing to do costs one load and no lock.
	std::atomic<bool> fAsked{false};

	thread_id fId = -1;
	pthread_t fHandle{};
	bool fHasHandle = false;
	char fName[B_OS_NAME_LENGTH] = {};
	Phase fPhase = Phase::kStarting;
	bool fStarted = false;
	bool fSuspendRequested = false;
	bool fKilled = false;
	int32 fWaitDepth = 0;
	status_t fExitValue = B_OK;
};

}	// namespace kits

#endif // _KITS_THREAD_RECORD_H
