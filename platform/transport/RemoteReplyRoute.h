// The way back to a sender in another team that waits for its reply: the
// connection its request came on and the request's serial.
#ifndef _KITS_REMOTE_REPLY_ROUTE_H
#define _KITS_REMOTE_REPLY_ROUTE_H

#include <memory>

#include "ReplyRoute.h"
#include "ServerConnection.h"

namespace kits {

class RemoteReplyRoute : public ReplyRoute {
public:
	RemoteReplyRoute(std::shared_ptr<ServerConnection> connection,
		uint32 serial);

	// Writes the reply frame. A reply too big for a frame is answered with
	// a small error reply instead (its "error" is B_MESSAGE_TOO_BIG), so the
	// sender does not wait in vain; the call then answers that error.
	status_t Deliver(const BMessage& reply) override;

private:
	std::shared_ptr<ServerConnection> fConnection;
	uint32 fSerial;
};

}	// namespace kits

#endif // _KITS_REMOTE_REPLY_ROUTE_H
