// The way back to a sender of this team that waits for its reply.
//
// The sender and the delivered message share the route; the sender waits
// on it (inside a BlockingWait, so only the route itself is touched while it
// waits) and takes the reply once the wait is over. A reply that comes after
// the sender has stopped waiting is kept by the route until it goes.
#ifndef _KITS_LOCAL_REPLY_ROUTE_H
#define _KITS_LOCAL_REPLY_ROUTE_H

#include <mutex>

#include <Message.h>

#include "InheritingCondition.h"
#include "InheritingMutex.h"
#include "ReplyRoute.h"

namespace kits {

class LocalReplyRoute : public ReplyRoute {
public:
	status_t Deliver(const BMessage& reply) override;

	// Waits until the reply is there: B_OK, or B_TIMED_OUT after timeout
	// microseconds (B_INFINITE_TIMEOUT: no limit).
	status_t Wait(bigtime_t timeout);
	// Moves the reply that Wait saw arrive into reply.
	void TakeReply(BMessage* reply);

private:
	InheritingMutex fLock;
	InheritingCondition fArrived;
	bool fHasReply = false;
	BMessage fReply;
};

}	// namespace kits

#endif // _KITS_LOCAL_REPLY_ROUTE_H
