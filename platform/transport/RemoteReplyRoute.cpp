/*
 * Turns a reply message into a frame that carries the request's serial and writes it on the
 * connection the request came on.
 */
#include "RemoteReplyRoute.h"

#include <AppDefs.h>

#include "FrameWriter.h"

namespace kits {

RemoteReplyRoute::RemoteReplyRoute(std::shared_ptr<ServerConnection> connection,
	uint32 serial)
	:
	fConnection(std::move(connection)),
	fSerial(serial)
{
}


status_t
RemoteReplyRoute::Deliver(const BMessage& reply)
{
	std::string frame;
	status_t status = FrameWriter::Compose(kFrameReply, 0, fSerial, 0, reply,
		&frame);
	if (status == B_MESSAGE_TOO_BIG) {
		BMessage tooBig((uint32)B_REPLY);
		tooBig.AddInt32("error", B_MESSAGE_TOO_BIG);
		// The substitute carries the same serial, so the waiting sender matches it to its request.
		FrameWriter::Compose(kFrameReply, 0, fSerial, 0, tooBig, &frame);
		fConnection->WriteFrame(frame);
		return B_MESSAGE_TOO_BIG;
	}
	if (status != B_OK)
		return status;
	return fConnection->WriteFrame(frame);
}

}	// namespace kits
