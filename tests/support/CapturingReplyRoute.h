// A reply route that stands in for a sender in another team that waits:
// where the transport's thread would hold the reply, it keeps the reply for
// the test.
#ifndef CAPTURING_REPLY_ROUTE_H
#define CAPTURING_REPLY_ROUTE_H

#include <condition_variable>
#include <mutex>

#include <Message.h>

#include "ReplyRoute.h"

class CapturingReplyRoute : public kits::ReplyRoute {
public:
	status_t Deliver(const BMessage& reply) override;

	// Waits (ten seconds at most) for the reply; false when none came.
	bool WaitForReply(BMessage* reply);

protected:
	// Runs on the thread that hands the reply over, at that very moment,
	// before the waiting test sees the reply.
	virtual void AtDelivery() {}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fArrived = false;
	BMessage fReply;
};

#endif // CAPTURING_REPLY_ROUTE_H
