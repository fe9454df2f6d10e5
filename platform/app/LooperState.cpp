/*
 * Keeps a looper's lock, queue and run flags consistent under fMutex, with an owner thread and a
 * count standing for the recursive lock. Messages come in through Deliver or PutFirst and normally
 * leave through NextMessage, which returns with the looper lock taken. Separate conditions serve
 * the threads in Lock, the idle loop and WaitUntilRunning. Closing is final: fClosed is never
 * reset, and every kind of sleeper is woken by it.
 */
#include "LooperState.h"

#include <assert.h>
#include <unistd.h>

#include <chrono>

#include <Message.h>

#include "ReplyRoute.h"
#include "SafePoint.h"
#include "ThreadPriority.h"

namespace kits {

thread_id
current_thread_id()
{
	static thread_local thread_id id = gettid();
	return id;
}


team_id
current_team_id()
{
	static const team_id team = getpid();
	return team;
}


void
delete_queued_messages(std::deque<QueuedMessage>& messages)
{
	for (QueuedMessage& queued : messages)
		delete queued.message;
	messages.clear();
}


LooperState::LooperState(BLooper* looper, int32 looperToken)
	:
	fLooper(looper),
	fLooperToken(looperToken),
	fMaker(current_thread_id())
{
}


LooperState::~LooperState()
{
	// Close empties the queue for good, so messages are found here only when the state was never
	// closed.
	delete_queued_messages(fQueue);
}


status_t
LooperState::Lock(bigtime_t timeout)
{
	const thread_id self = current_thread_id();
	std::unique_lock<InheritingMutex> guard(fMutex);
	if (fClosed)
		return B_BAD_VALUE;
	// A nested Lock only counts up, whatever the timeout: three Locks take three Unlocks, or one
	// UnlockAll.
	if (fOwner == self) {
		fOwnerCount++;
		return B_OK;
	}

	// Looked at again on every wake-up, since the owner may have changed:
	// an owner serving in the background is lifted while this one waits.
	auto available = [this] {
		if (fOwner < 0 || fClosed)
			return true;
		ThreadPriority::LiftHolderFor(fOwnerPriority);
		return false;
	};
	// Tried once before sleeping, so a free lock is taken even with a timeout of 0.
	if (!available()) {
		fLockWaiters++;
		if (timeout == B_INFINITE_TIMEOUT) {
			fLockFree.wait(guard, available);
		} else {
			auto deadline = InheritingCondition::Clock::now()
				+ std::chrono::microseconds(timeout > 0 ? timeout : 0);
			fLockFree.wait_until(guard, deadline, available);
		}
		fLockWaiters--;
	}
	// Close also clears the owner, so this has to be asked first; otherwise a woken waiter would
	// take the lock of a looper that is gone.
	if (fClosed)
		return B_BAD_VALUE;
	if (fOwner >= 0)
		return B_TIMED_OUT;
	TakeLock(self);
	return B_OK;
}


void
LooperState::TakeLock(thread_id self)
{
	// Overwrites the owner unchecked: callers have seen fOwner negative within the same hold of
	// fMutex.
	fOwner = self;
	fOwnerCount = 1;
	fOwnerPriority = &ThreadPriority::Current();
}


void
LooperState::Unlock()
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	// Close clears the owner, so an Unlock still owed after it ends in this branch and changes
	// nothing.
	if (fOwner != current_thread_id()) {
		// Letting go of a lock one does not hold is a fault of the caller;
		// the lock stays with its owner.
		assert(fClosed && "BLooper::Unlock by a thread that does not hold the lock");
		return;
	}
	if (--fOwnerCount == 0) {
		fOwner = -1;
		fOwnerPriority = nullptr;
		LockReleased();
	}
}


void
LooperState::UnlockAll()
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	if (fOwner != current_thread_id())
		return;
	fOwner = -1;
	fOwnerCount = 0;
	fOwnerPriority = nullptr;
	LockReleased();
}


bool
LooperState::IsLockedByCaller() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fOwner == current_thread_id();
}


thread_id
LooperState::LockingThread() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fOwner;
}


int32
LooperState::CountLocks() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fOwnerCount;
}


status_t
LooperState::Deliver(BMessage* message, int32 token, bool mayTakeNow,
	bool background, bool* takeNow)
{
	*takeNow = false;
	{
		std::lock_guard<InheritingMutex> guard(fMutex);
		if (!fClosed) {
			if (mayTakeNow && fRunning && !fQuitAsked && fOwner < 0
				&& fQueue.empty()) {
				TakeLock(current_thread_id());
				*takeNow = true;
				return B_OK;
			}
			fQueue.push_back(QueuedMessage{message, token, background});
			if (!background) {
				fQueuedNotInBackground++;
				// It waits for the lock: not for idle time.
				if (fOwner >= 0)
					ThreadPriority::LiftHolderFor(fOwnerPriority);
			}
			LoopMayGoOn();
			return B_OK;
		}
	}
	// Deleted with fMutex let go, since deleting a message may answer its waiting sender.
	delete message;
	return B_BAD_VALUE;
}


void
LooperState::PutFirst(BMessage* message, int32 token)
{
	{
		std::lock_guard<InheritingMutex> guard(fMutex);
		if (!fClosed) {
			fQueue.push_front(QueuedMessage{message, token});
			// The entry keeps the default background = false, so it has to be counted.
			fQueuedNotInBackground++;
			LoopMayGoOn();
			return;
		}
	}
	delete message;
}


BMessage*
LooperState::Withdraw(const ReplyRoute* route)
{
	// Under fMutex a message is either still queued and comes back from here, or already taken for
	// handling and not found.
	std::lock_guard<InheritingMutex> guard(fMutex);
	for (auto it = fQueue.begin(); it != fQueue.end(); ++it) {
		if (MessageAccess::RepliesBy(*it->message, route)) {
			BMessage* message = it->message;
			if (!it->background)
				fQueuedNotInBackground--;
			fQueue.erase(it);
			return message;
		}
	}
	return nullptr;
}


bool
LooperState::ReadyForLoop() const
{
	return fOwner < 0 && (fQuitAsked || fClosed || !fQueue.empty());
}


bool
LooperState::NextMessage(QueuedMessage* next)
{
	const thread_id self = current_thread_id();
	// A woken loop goes round again instead of taking the lock at once: fMutex is dropped in
	// between, and another thread may have got the looper lock by then.
	for (;;) {
		{
			std::lock_guard<InheritingMutex> guard(fMutex);
			if (ReadyForLoop()) {
				TakeLock(self);
				// Asked before the queue is touched: it may be empty here, and a quit goes ahead
				// of messages still waiting.
				if (fQuitAsked || fClosed)
					return false;
				*next = fQueue.front();
				fQueue.pop_front();
				// With a background message in front of a normal one, the count stays 1 after the
				// first is taken, so it is handled at normal priority and does not hold up the
				// second. With two background messages the count is 0 and the flag stays.
				if (!next->background)
					fQueuedNotInBackground--;
				else if (fQueuedNotInBackground > 0)
					next->background = false;
				return true;
			}
		}

		// Idle: wait outside every lock of the looper's, so that a thread
		// suspended or parked here holds up nobody.
		BlockingWait wait;
		// Declared after wait, so fMutex is let go before the BlockingWait ends.
		std::unique_lock<InheritingMutex> guard(fMutex);
		fLoopWaiting = true;
		fLoopWake.wait(guard, [this] { return ReadyForLoop(); });
		fLoopWaiting = false;
	}
}


void
LooperState::StartRunning(thread_id thread)
{
	{
		std::lock_guard<InheritingMutex> guard(fMutex);
		fThread = thread;
		fRunning = true;
	}
	fStarted.notify_all();
}


bool
LooperState::WaitUntilRunning(bigtime_t timeout)
{
	std::unique_lock<InheritingMutex> guard(fMutex);
	fStarted.wait_until(guard, InheritingCondition::Clock::now()
		+ std::chrono::microseconds(timeout),
		[this] { return fRunning || fClosed; });
	// The flags, not the result of the wait, decide: after a timeout fRunning is still false.
	return fRunning && !fClosed;
}


bool
LooperState::IsRunning() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fRunning;
}


bool
LooperState::HasThread() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fHasThread;
}


thread_id
LooperState::Thread() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fThread;
}


void
LooperState::SetThread(thread_id thread)
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	fThread = thread;
	fHasThread = thread >= 0;
}


void
LooperState::AdoptThread(thread_id thread)
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	// fHasThread is left alone, so BLooper::Quit does not take this for a spawned thread it has to
	// wait for.
	fThread = thread;
}


void
LooperState::AskQuit()
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	fQuitAsked = true;
	// Wakes the loop only if the looper lock is free; otherwise LockReleased sees fQuitAsked and
	// does it later.
	LoopMayGoOn();
}


bool
LooperState::QuitAsked() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fQuitAsked;
}


std::deque<QueuedMessage>
LooperState::Close()
{
	std::deque<QueuedMessage> left;
	std::lock_guard<InheritingMutex> guard(fMutex);
	fClosed = true;
	fRunning = false;
	// The lock is taken away from whoever holds it, the closing thread included.
	fOwner = -1;
	fOwnerCount = 0;
	fOwnerPriority = nullptr;
	left.swap(fQueue);
	fQueuedNotInBackground = 0;
	WakeEveryone();
	return left;
}


bool
LooperState::IsClosed() const
{
	std::lock_guard<InheritingMutex> guard(fMutex);
	return fClosed;
}


void
LooperState::LockReleased()
{
	// All are woken but one gets the lock; the others run their check again, which lifts the new
	// owner if needed, and sleep on.
	if (fLockWaiters > 0)
		fLockFree.notify_all();
	// An idle loop that finds nothing queued would only go back to sleep:
	// handing messages over on the arriving thread must not wake it.
	if (!fQueue.empty() || fQuitAsked)
		LoopMayGoOn();
}


void
LooperState::LoopMayGoOn()
{
	// Whoever holds the lock wakes the loop when letting it go.
	if (fLoopWaiting && fOwner < 0)
		fLoopWake.notify_one();
}


void
LooperState::WakeEveryone()
{
	// Each of the three wait conditions tests fClosed, which Close has set by now, so no sleeper
	// goes back to waiting on a looper that is gone.
	fLockFree.notify_all();
	fLoopWake.notify_all();
	fStarted.notify_all();
}

}	// namespace kits
