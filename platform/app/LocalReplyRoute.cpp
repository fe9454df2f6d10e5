/*
 * Passes one reply from the delivering thread to the waiting one; TakeReply does not block, so it
 * belongs after a Wait that returned B_OK.
 */
#include "LocalReplyRoute.h"

#include <chrono>

namespace kits {

status_t
LocalReplyRoute::Deliver(const BMessage& reply)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	if (fHasReply)
		return B_BAD_REPLY;
	fReply = reply;
	fHasReply = true;
	fArrived.notify_all();
	return B_OK;
}


status_t
LocalReplyRoute::Wait(bigtime_t timeout)
{
	std::unique_lock<InheritingMutex> guard(fLock);
	auto arrived = [this] { return fHasReply; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fArrived.wait(guard, arrived);
		return B_OK;
	}
	// A fixed deadline keeps spurious wakeups from extending the wait; zero or less just polls.
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(timeout > 0 ? timeout : 0);
	return fArrived.wait_until(guard, deadline, arrived) ? B_OK : B_TIMED_OUT;
}


void
LocalReplyRoute::TakeReply(BMessage* reply)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	*reply = fReply;
	MessageAccess::SetIsReply(*reply, true);
}

}	// namespace kits
