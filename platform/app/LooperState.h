// The part of a looper that outlives it: its lock, its queue and whether it
// runs. Every thread that wants to reach a looper gets hold of its state
// (through the registries) before it touches the looper, so a looper that
// is deleted meanwhile leaves a closed state behind instead of freed memory.
//
// The looper lock is recursive (an owner thread and a count). The queue and
// the lock share one mutex, which is what keeps the order of arrival: the
// loop takes the lock and the next message in one step, and a message is
// handed over for handling at once only when the lock is free and nothing
// waits in the queue before it.
//
// A thread that serves a request in the background (ThreadPriority.h) may
// hold the lock. It never keeps a thread of normal priority waiting for
// idle time: a thread that waits for the lock, or queues a message that is
// not in the background while the lock is held, lifts the holder back to
// its own priority. A message queued by a thread that served it in the
// background is handled in the background by the loop too, unless a
// message that is not waits behind it.
#ifndef _KITS_LOOPER_STATE_H
#define _KITS_LOOPER_STATE_H

#include <atomic>
#include <deque>
#include <mutex>

#include <OS.h>
#include <SupportDefs.h>

#include "InheritingCondition.h"
#include "InheritingMutex.h"

class BLooper;
class BMessage;

namespace kits {

class ReplyRoute;
class ThreadPriority;

// The calling thread's id, without a system call after the first time.
thread_id current_thread_id();
team_id current_team_id();

struct QueuedMessage {
	BMessage* message = nullptr;
	// The handler it is for; kPreferredHandlerToken for the looper's
	// preferred handler.
	int32 token = 0;
	// To be handled in the background (see above).
	bool background = false;
};

class LooperState {
public:
	LooperState(BLooper* looper, int32 looperToken);
	~LooperState();

	LooperState(const LooperState&) = delete;
	LooperState& operator=(const LooperState&) = delete;

	// Only to be used with the lock held, while the state is open.
	BLooper* Looper() const { return fLooper; }
	int32 LooperToken() const { return fLooperToken; }

	// The lock. B_BAD_VALUE once the looper is gone.
	status_t Lock(bigtime_t timeout);
	void Unlock();
	bool IsLockedByCaller() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	// Lets go of every hold the calling thread has.
	void UnlockAll();

	// Queues a message (owned), to be handled in the background or not.
	// When mayTakeNow is set, the looper runs, is not quitting, its lock is
	// free and its queue empty, the message is not queued: the lock is
	// taken for the caller and *takeNow set, and the caller handles the
	// message and unlocks. B_BAD_VALUE (the message deleted) when the
	// looper is gone.
	status_t Deliver(BMessage* message, int32 token, bool mayTakeNow,
		bool background, bool* takeNow);
	// Puts a message in front of every other one.
	void PutFirst(BMessage* message, int32 token);
	// Takes back the queued message whose reply goes by the route, before
	// the looper has taken it; it is handed back to the caller (to delete).
	// NULL when no such message waits in the queue.
	BMessage* Withdraw(const ReplyRoute* route);

	// The loop's side. Waits for the lock to be free and a message to be
	// there, or a quit to be asked; takes the lock in either case. Answers
	// false for the quit. next->background tells whether the message is to
	// be handled in the background.
	bool NextMessage(QueuedMessage* next);
	void StartRunning(thread_id thread);
	bool IsRunning() const;
	// Waits until the looper runs, is closed, or the timeout has passed;
	// true when it runs.
	bool WaitUntilRunning(bigtime_t timeout);
	// The thread that made the looper.
	thread_id Maker() const { return fMaker; }
	bool HasThread() const;
	thread_id Thread() const;
	// The looper's own spawned thread.
	void SetThread(thread_id thread);
	// A thread the looper belongs to without having spawned it (the
	// application's).
	void AdoptThread(thread_id thread);

	// Makes the loop end after the message being handled; queued messages
	// are then never handled.
	void AskQuit();
	bool QuitAsked() const;

	// The thread that handles a message for the looper right now (-1).
	thread_id Dispatcher() const { return fDispatcher.load(std::memory_order_acquire); }
	void SetDispatcher(thread_id thread) { fDispatcher.store(thread, std::memory_order_release); }

	// The looper is being destroyed: from now on the lock and the queue
	// refuse everyone. Hands back what was still queued (to be deleted by
	// the caller, outside every lock).
	std::deque<QueuedMessage> Close();
	bool IsClosed() const;

private:
	bool ReadyForLoop() const;
	// With fMutex held: the lock goes to the calling thread.
	void TakeLock(thread_id self);
	// With fMutex held: after the lock was let go, a message queued or a
	// quit asked. Each wakes only those who can go on.
	void LockReleased();
	void LoopMayGoOn();
	void WakeEveryone();

	BLooper* const fLooper;
	const int32 fLooperToken;
	const thread_id fMaker;

	mutable InheritingMutex fMutex;
	InheritingCondition fLockFree;	// for threads in Lock
	int32 fLockWaiters = 0;
	InheritingCondition fLoopWake;	// for the loop: something to take
	bool fLoopWaiting = false;
	InheritingCondition fStarted;	// for WaitUntilRunning
	thread_id fOwner = -1;
	int32 fOwnerCount = 0;
	ThreadPriority* fOwnerPriority = nullptr;	// the owner's record
	std::deque<QueuedMessage> fQueue;
	int32 fQueuedNotInBackground = 0;
	thread_id fThread = -1;
	bool fHasThread = false;
	bool fRunning = false;
	bool fQuitAsked = false;
	bool fClosed = false;

	std::atomic<thread_id> fDispatcher{-1};
};

// Deletes queued messages; their waiting senders get B_NO_REPLY.
void delete_queued_messages(std::deque<QueuedMessage>& messages);

}	// namespace kits

#endif // _KITS_LOOPER_STATE_H
