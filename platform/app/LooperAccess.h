// How the kits' delivery paths (posting, messengers, replies to handlers,
// the transport's incoming messages) reach a looper's private side.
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

	// Hands a message (owned) to the looper. With mayHandleNow, a looper
	// that is idle handles it at once on the calling thread, under its lock;
	// otherwise, and always without mayHandleNow, it is queued. A message
	// that resolution leads into another looper goes there the same way,
	// once this looper's lock is let go. B_BAD_HANDLER (the message deleted)
	// when the looper or the handler is gone.
	static status_t Deliver(std::shared_ptr<LooperState> state,
		BMessage* message, int32 token, bool mayHandleNow);

	// Locks a looper known only by an address that may be stale, without a
	// member call on it: B_BAD_VALUE when no live looper has that address.
	static status_t Lock(const BLooper* looper, bigtime_t timeout);
};

}	// namespace kits

#endif // _KITS_LOOPER_ACCESS_H
