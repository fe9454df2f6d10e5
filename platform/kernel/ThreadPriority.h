// How a thread of this team is scheduled now, and serving a request at the
// priority of the thread that sent it.
//
// Every thread has its own priority: the one spawn_thread gave it (OS.h
// tells how priorities map onto Linux), or, for a thread the platform did
// not spawn, what it runs under when it first asks. A thread below
// B_LOW_PRIORITY runs under SCHED_IDLE: it gets a processor only when
// nothing else wants one, and a request it sends to another team says so
// (InBackground), so that the other team serves it in the background too.
//
// Serving in the background (ServeInBackground) puts a thread of higher
// priority under SCHED_IDLE until it stops serving so; the answer then
// takes only time that nobody else wants. Such a thread must never keep a
// thread of normal priority waiting, or that thread would wait for idle
// time: whatever the thread holds that others wait for (a looper's lock, an
// InheritingMutex) lifts it back to its own priority as soon as a thread
// that is not in the background is about to wait for it (Lift), and it
// stays lifted until it stops serving in the background.
//
// Leaving SCHED_IDLE needs a right that a process may lack (CAP_SYS_NICE,
// or an RLIMIT_NICE that allows the thread's nice value). Without it a
// lift could not be undone, so no thread serves in the background: requests
// are then served under the serving thread's own priority, as before.
#ifndef _KITS_THREAD_PRIORITY_H
#define _KITS_THREAD_PRIORITY_H

#include <atomic>

#include <OS.h>

namespace kits {

class ThreadPriority {
public:
	// The calling thread's record. It is made on first use and lives on
	// after the thread (another thread may still look at it): a record
	// that a thread left behind serves a later thread.
	static ThreadPriority& Current();

	// Gives the calling thread its own priority, as spawn_thread does with
	// the priority it was given.
	static void ApplyOwn(int32 priority);

	// For a thread that a thread serving in the background made (and which
	// inherited SCHED_IDLE from it): gives it the normal policy.
	static void ShedInheritedBackground();

	// Whether this process may bring a thread back from SCHED_IDLE, and so
	// serve requests in the background. Found out once, on a thread of its
	// own.
	static bool CanServeInBackground();

	// The calling thread's side. InBackground: it runs under SCHED_IDLE
	// now, by its own priority or because it serves in the background and
	// has not been lifted. ServesInBackground: the latter alone.
	bool InBackground() const;
	bool ServesInBackground() const;

	// From now on the calling thread serves in the background (true) or
	// under its own priority (false). Only a change costs a system call;
	// a thread whose own priority is below B_LOW_PRIORITY is in the
	// background already, and where CanServeInBackground is false nothing
	// changes.
	void ServeInBackground(bool background);

	// Another thread's side: it is about to wait for something this
	// record's thread holds. If that thread serves in the background, it
	// gets its own priority back until it stops serving so. Safe to call
	// on a record whose thread has moved on.
	void Lift();

	// Lifts the holder of something the calling thread is about to wait for,
	// unless the calling thread is in the background itself.
	static void LiftHolderFor(ThreadPriority* holder);

	// Every record has a number, from 1 on, that never changes and names it
	// in a lock word (InheritingMutex); RecordNumbered gives the record back
	// (NULL for a number no record has).
	uint32 Number() const { return fNumber; }
	static ThreadPriority* RecordNumbered(uint32 number);

private:
	friend struct ThreadPriorityPool;

	ThreadPriority() = default;
	void Reset();
	// A forked child's one thread starts afresh: its record still names
	// the parent's thread.
	static void ResetAfterFork();

	enum {
		kServing = 0x1,		// serving in the background
		kLifted = 0x2,		// lifted back to its own priority meanwhile
	};

	uint32 fNumber = 0;
	pid_t fThread = -1;
	bool fOwnIdle = false;	// the thread's own priority is SCHED_IDLE
	std::atomic<uint32> fState{0};
};

}	// namespace kits

#endif // _KITS_THREAD_PRIORITY_H
