// A reply route that passes every reply through a ReplyFault on its way
// to the sender. Installed on a delivered message, it takes over the
// message's own route (held in a message of its own) and puts itself in
// its place, so whoever answers the message, on whatever thread, answers
// through it. A B_NO_REPLY for a message dropped unanswered goes through
// unchanged.
#ifndef REWRITTEN_REPLY_ROUTE_H
#define REWRITTEN_REPLY_ROUTE_H

#include <Message.h>

#include "ReplyFault.h"
#include "ReplyRoute.h"

class RewrittenReplyRoute : public kits::ReplyRoute {
public:
	explicit RewrittenReplyRoute(const ReplyFault& fault);

	// Does nothing when the message's sender does not wait for a reply.
	static void Install(BMessage& message, const ReplyFault& fault);

	status_t Deliver(const BMessage& reply) override;

private:
	// Owes the reply to the real sender; answers B_NO_REPLY by itself if
	// this route goes without a reply.
	BMessage fOriginal;
	const ReplyFault fFault;
};

#endif // REWRITTEN_REPLY_ROUTE_H
