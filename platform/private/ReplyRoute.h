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
	// sender does not wait. A new route replaces the one the message had
	// (which, still owed to a waiting sender, is answered with B_NO_REPLY
	// first); a null route leaves a route that was moved in in place.
	static void SetDelivered(BMessage& message, std::shared_ptr<ReplyRoute> route,
		team_id sourceTeam, bool remote);
	static void SetIsReply(BMessage& message, bool isReply);
	// Moves the reply obligation from one message to another (used when a
	// message is re-posted as a new object), with where it came from: its
	// delivered mark, source team and remoteness. An obligation that `to`
	// still had is answered with B_NO_REPLY first.
	static void MoveReplyRoute(BMessage& from, BMessage& to);
	// True until the message has replied or its route was moved away.
	static bool HasReplyRoute(const BMessage& message);
	// True when the message's reply is to go by that route.
	static bool RepliesBy(const BMessage& message, const ReplyRoute* route);
};

}	// namespace kits

#endif // _KITS_REPLY_ROUTE_H
