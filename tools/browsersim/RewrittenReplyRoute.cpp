/*
 * Swaps a message's reply route for one that alters the answer and then sends it on through the
 * route it replaced.
 */
#include "RewrittenReplyRoute.h"

#include <memory>


RewrittenReplyRoute::RewrittenReplyRoute(const ReplyFault& fault)
	:
	fFault(fault)
{
}


void
RewrittenReplyRoute::Install(BMessage& message, const ReplyFault& fault)
{
	if (!message.IsSourceWaiting())
		return;
	// Read before the route moves out, since SetDelivered needs both for the new one.
	team_id source = message.SourceTeam();
	bool remote = message.IsSourceRemote();
	auto route = std::make_shared<RewrittenReplyRoute>(fault);
	kits::MessageAccess::MoveReplyRoute(message, route->fOriginal);
	kits::MessageAccess::SetDelivered(message, route, source, remote);
}


status_t
RewrittenReplyRoute::Deliver(const BMessage& reply)
{
	BMessage rewritten(reply);
	if (reply.what != (uint32)B_NO_REPLY)
		fFault.Rewrite(reply, &rewritten);
	return fOriginal.SendReply(&rewritten);
}
