// How the rest of the kits reach a looper's private side: the looper that a
// token's messages go to, dispatching on a thread that holds the lock
// (MessageDelivery), and locking through an address that may be stale.
#ifndef _KITS_LOOPER_ACCESS_H
#define _KITS_LOOPER_ACCESS_H

#include <memory>

#include <SupportDefs.h>

class BLooper;
class BMessage;

namespace kits {

class LooperState;

// A message that resolution has led into another looper, on its way there.
struct Forwarding {
	BMessage* message = nullptr;
	std::shared_ptr<LooperState> target;
	int32 token = 0;
};

struct LooperAccess {
	// The looper that messages for the token go to: the application's for
	// kPreferredHandlerToken. NULL when the token names no live handler in
	// a looper.
	static std::shared_ptr<LooperState> StateFor(int32 token);

	// Handles a message for the token on the calling thread, which holds
	// the looper's lock (for MessageDelivery, which delivers everything).
	static status_t Dispatch(LooperState& state, BMessage* message,
		int32 token, Forwarding* forward);

	// Locks a looper known only by an address that may be stale, without a
	// member call on it: B_BAD_VALUE when no live looper has that address.
	static status_t Lock(const BLooper* looper, bigtime_t timeout);
};

}	// namespace kits

#endif // _KITS_LOOPER_ACCESS_H
