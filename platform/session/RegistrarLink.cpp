/*
 * Wraps a framed socket for requests to the registrar, either over a kept connection (Connect,
 * then Request) or over one made for a single Ask. Transport failures come back as the link's
 * statuses, while the registrar's own answer is taken from the reply by ReplyStatus.
 */
#include "RegistrarLink.h"

#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

namespace {

const bigtime_t kAskTimeout = 5000000;


// The link's statuses for the framed socket's.
status_t
LinkStatus(status_t status)
{
	// SessionLink launches a registrar only on B_NAME_NOT_FOUND, so a missing socket must come out
	// as that.
	switch (status) {
		case B_ENTRY_NOT_FOUND:
			return B_NAME_NOT_FOUND;
		case B_BAD_DATA:
			return B_BAD_REPLY;
		default:
			return status;
	}
}

}	// namespace


RegistrarLink::RegistrarLink()
	:
	fSocket(frame_kind_bit(kFrameReply))
{
}


status_t
RegistrarLink::Connect(bigtime_t deadline)
{
	return LinkStatus(fSocket.Connect(kRegistrarSocketName, deadline));
}


status_t
RegistrarLink::Request(const BMessage& request, BMessage* reply,
	bigtime_t deadline)
{
	if (!fSocket.IsOpen())
		return B_NO_INIT;
	status_t status = fSocket.Request(request, reply, deadline);
	// The link is of no use after a failure mid-way.
	if (status != B_OK)
		Close();
	return LinkStatus(status);
}


status_t
RegistrarLink::Ask(const BMessage& request, BMessage* reply)
{
	return LinkStatus(FramedSocket::Ask(kRegistrarSocketName, request, reply,
		deadline_after(kAskTimeout)));
}


status_t
RegistrarLink::ReplyStatus(const BMessage& reply)
{
	int32 error;
	// An "error" field means failure whatever its value: 0 or 5 gives B_ERROR, a negative status
	// passes unchanged.
	if (reply.FindInt32("error", &error) == B_OK)
		return error < B_OK ? error : B_ERROR;
	return B_OK;
}

}	// namespace kits
