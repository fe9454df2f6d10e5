// platform/app: handlers and loopers, and how messages get into them. The
// public side is BHandler, BLooper, BMessenger and BApplication; behind it
// LooperState (the part of a looper that outlives it: its lock and queue),
// the registries that find loopers and handlers through pointers and
// tokens that may be stale, the reply routes of this team (LocalReplyRoute
// for a sender that waits, HandlerReplyRoute for a reply that goes to a
// handler), scripting and the window list. Messages from other teams come
// in through the transport, which hands them to deliver_incoming_message.
//
// Every way a message enters a looper of this team is written once, here:
// posting (BLooper::PostMessage, a messenger to a local target, a reply to
// a handler), sending and waiting for the local reply (a messenger, the
// application asking a window to quit), a message from another team, and
// a message that resolution leads on into another looper.
#ifndef _KITS_MESSAGE_DELIVERY_H
#define _KITS_MESSAGE_DELIVERY_H

#include <memory>

#include <Message.h>

namespace kits {

class LooperState;
class ReplyRoute;

// Every BHandler has a token that names it within its team and across
// teams. This one names the application looper's preferred handler: the
// target of a messenger made from a signature and a team.
const int32 kPreferredHandlerToken = -1;

class MessageDelivery {
public:
	// Marks the message (owned) as delivered from this team, with the route
	// of its reply (a null route keeps one moved in before), and queues it
	// in the looper for the handler with the token. B_BAD_HANDLER (the
	// message deleted) when the looper has gone.
	static status_t Post(std::shared_ptr<LooperState> looper,
		BMessage* message, int32 token, std::shared_ptr<ReplyRoute> route);

	// Posts a copy of the message with a route that this thread waits on,
	// and waits, as a blocking wait, until the reply comes or the timeout
	// passes (B_INFINITE_TIMEOUT: no limit). B_OK with the reply in reply
	// (B_NO_REPLY when the message was dropped unanswered), B_TIMED_OUT,
	// B_BAD_HANDLER when the looper has gone.
	static status_t SendAndWait(std::shared_ptr<LooperState> looper,
		const BMessage& message, int32 token, bigtime_t timeout,
		BMessage* reply);

	// Hands a message (owned) that carries its delivery mark already to the
	// looper. With mayHandleNow, a looper that is idle (nothing queued, its
	// lock free) handles it at once on the calling thread, under its lock,
	// which saves the hand-over to the looper's thread; otherwise, and
	// always without mayHandleNow, it is queued in order of arrival. A
	// message that resolution leads into another looper goes there the same
	// way, once this looper's lock is let go. With mayHandleNow the message
	// is the request the calling thread serves: queued by a thread that
	// serves in the background, it is handled in the background
	// (LooperState.h). B_BAD_HANDLER (the message deleted) when the looper
	// or the handler has gone.
	static status_t Hand(std::shared_ptr<LooperState> looper,
		BMessage* message, int32 token, bool mayHandleNow);
};

// Takes a message that the transport received (with its reply route
// attached, when the sender waits) and hands it to the handler that the
// token names, handled at once when its looper is idle (Hand). A token that
// names no live handler deletes the message (a waiting sender then gets
// B_NO_REPLY) and answers B_BAD_HANDLER. Ownership of the message passes in
// every case.
status_t deliver_incoming_message(BMessage* message, int32 token);

}	// namespace kits

#endif // _KITS_MESSAGE_DELIVERY_H
