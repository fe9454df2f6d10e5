// The way back for a reply that goes to a handler of this team (the sender
// named one, or the application gets it), queued there as a new message.
// The sender does not wait, so a message dropped unanswered sends nothing.
#ifndef _KITS_HANDLER_REPLY_ROUTE_H
#define _KITS_HANDLER_REPLY_ROUTE_H

#include <memory>

#include "ReplyRoute.h"

class BHandler;

namespace kits {

class HandlerReplyRoute : public ReplyRoute {
public:
	explicit HandlerReplyRoute(int32 token);

	// The route to the application's preferred handler. It keeps no state,
	// so one route serves every message.
	static const std::shared_ptr<ReplyRoute>& ToApplication();
	// The route to the handler, or to the application when it is NULL.
	static std::shared_ptr<ReplyRoute> To(const BHandler* handler);

	status_t Deliver(const BMessage& reply) override;
	bool SenderWaits() const override { return false; }

private:
	const int32 fToken;
};

}	// namespace kits

#endif // _KITS_HANDLER_REPLY_ROUTE_H
