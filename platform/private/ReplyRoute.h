// How a reply finds its way back to a sender that waits.
//
// The kits attach a ReplyRoute to a message when they deliver it from a
// sender that waits for the answer: a local one (another thread of this team
// blocked on its reply) or a remote one (a connection of another team). The
// route is shared between the delivered message and nobody else; moving a
// message from one looper to another (forwarding to the handler a specifier
// names) moves the route with it.
#ifndef _KITS_REPLY_ROUTE_H
#define _KITS_REPLY_ROUTE_H

#include <memory>

#include <Message.h>

namespace kits {

class ReplyRoute {
public:
	virtual ~ReplyRoute() = default;

	// Hands the reply to the waiting sender. Called at most once per route:
	// by SendReply, or with a B_NO_REPLY message when the delivered message
	// is deleted unanswered.
	virtual status_t Deliver(const BMessage& reply) = 0;

	// True when the sender blocks until the reply comes (SendMessage with a
	// reply message); false for a reply that goes to a handler later. Only a
	// waiting sender gets the B_NO_REPLY answer of a message deleted
	// unanswered.
	virtual bool SenderWaits() const { return true; }
};

// The kits' access to a message's delivery state.
struct MessageAccess {
	// Marks the message as delivered from sourceTeam; route is null when the
	// sender does not wait.
	static void SetDelivered(BMessage& message, std::shared_ptr<ReplyRoute> route,
		team_id sourceTeam, bool remote);
	static void SetIsReply(BMessage& message, bool isReply);
	// Moves the reply obligation from one message to another (used when a
	// message is re-posted as a new object).
	static void MoveReplyRoute(BMessage& from, BMessage& to);
	static bool HasReplyRoute(const BMessage& message);
};

}	// namespace kits

#endif // _KITS_REPLY_ROUTE_H
