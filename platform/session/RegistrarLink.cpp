#include "RegistrarLink.h"

#include <unistd.h>

#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

namespace {

const bigtime_t kAskTimeout = 5000000;


// The link's statuses for the framed socket's.
status_t
LinkStatus(status_t status)
{
	return status == B_BAD_DATA ? B_BAD_REPLY : status;
}


// Hands the first of the descriptors that came to the caller, when it
// wants one, and closes the others.
void
TakeDescriptor(FramedSocket::Descriptors& came, status_t status,
	int* descriptor)
{
	*descriptor = -1;
	if (status == B_OK && came.count > 0) {
		*descriptor = came.fds[0];
		came.fds[0] = came.fds[--came.count];
	}
	FramedSocket::CloseAll(&came);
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
	bigtime_t deadline, int* descriptor)
{
	if (!fSocket.IsOpen())
		return B_NO_INIT;
	FramedSocket::Descriptors came;
	status_t status = fSocket.Request(request, reply, deadline,
		descriptor != nullptr ? &came : nullptr);
	if (descriptor != nullptr)
		TakeDescriptor(came, status, descriptor);
	// The link is of no use after a failure mid-way.
	if (status != B_OK)
		Close();
	return LinkStatus(status);
}


status_t
RegistrarLink::Ask(const BMessage& request, BMessage* reply, int* descriptor)
{
	FramedSocket::Descriptors came;
	status_t status = FramedSocket::Ask(kRegistrarSocketName, request, reply,
		deadline_after(kAskTimeout), descriptor != nullptr ? &came : nullptr);
	if (descriptor != nullptr)
		TakeDescriptor(came, status, descriptor);
	return LinkStatus(status);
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
