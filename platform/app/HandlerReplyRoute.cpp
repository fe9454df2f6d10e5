/*
 * Turns a reply into a message queued for a handler, keeping only the handler's token and looking
 * up its looper at delivery. If the handler has been deleted or has left its looper by then,
 * Deliver answers B_BAD_HANDLER.
 */
#include "HandlerReplyRoute.h"

#include <Handler.h>
#include <Message.h>

#include "LooperAccess.h"
#include "LooperState.h"
#include "MessageDelivery.h"

namespace kits {

HandlerReplyRoute::HandlerReplyRoute(int32 token)
	:
	fToken(token)
{
}


const std::shared_ptr<ReplyRoute>&
HandlerReplyRoute::ToApplication()
{
	static const std::shared_ptr<ReplyRoute>& route
		= *new std::shared_ptr<ReplyRoute>(
			std::make_shared<HandlerReplyRoute>(kPreferredHandlerToken));
	return route;
}


std::shared_ptr<ReplyRoute>
HandlerReplyRoute::To(const BHandler* handler)
{
	if (handler == NULL)
		return ToApplication();
	// The handler must be alive for this call; afterwards only its token is used.
	return std::make_shared<HandlerReplyRoute>(handler->Token());
}


status_t
HandlerReplyRoute::Deliver(const BMessage& reply)
{
	std::shared_ptr<LooperState> looper = LooperAccess::StateFor(fToken);
	if (looper == nullptr)
		return B_BAD_HANDLER;
	BMessage* copy = new BMessage(reply);
	MessageAccess::SetIsReply(*copy, true);
	// Queued, never handled at once: the replier holds its own looper's
	// lock, and must not take another's.
	return MessageDelivery::Post(std::move(looper), copy, fToken, nullptr);
}

}	// namespace kits
