/*
 * Passes a reply from the delivering thread to the waiting test; the flag is kept under the lock,
 * so a reply arriving before the wait is still seen.
 */
#include "CapturingReplyRoute.h"

#include <chrono>


status_t
CapturingReplyRoute::Deliver(const BMessage& reply)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Runs with fLock held, so an override must not call WaitForReply.
	AtDelivery();
	fReply = reply;
	fArrived = true;
	fChanged.notify_all();
	return B_OK;
}


bool
CapturingReplyRoute::WaitForReply(BMessage* reply)
{
	std::unique_lock<std::mutex> guard(fLock);
	if (!fChanged.wait_for(guard, std::chrono::seconds(10),
			[this] { return fArrived; }))
		return false;
	*reply = fReply;
	return true;
}
