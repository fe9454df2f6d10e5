#include "RegistrarLink.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "PeerCredentials.h"
#include "PlatformPaths.h"
#include "RegistrarProtocol.h"
#include "SocketAddress.h"
#include "SocketWait.h"

namespace kits {

namespace {

const bigtime_t kAskTimeout = 5000000;

}	// namespace


RegistrarLink::RegistrarLink()
	:
	fReader(frame_kind_bit(kFrameReply))
{
}


RegistrarLink::~RegistrarLink()
{
	Close();
}


void
RegistrarLink::Close()
{
	if (fFD >= 0)
		close(fFD);
	fFD = -1;
	fReader = FrameReader(frame_kind_bit(kFrameReply));
}


status_t
RegistrarLink::Connect(bigtime_t deadline)
{
	Close();
	std::string folder;
	status_t status = runtime_directory(&folder);
	if (status != B_OK)
		return status;
	SocketAddress address;
	status = address.SetTo(folder, kRegistrarSocketName);
	if (status != B_OK)
		return status;

	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return errno_to_status(errno);
	status = address.Connect(fd, deadline);
	if (status != B_OK) {
		close(fd);
		return status == B_ENTRY_NOT_FOUND ? B_NAME_NOT_FOUND : status;
	}
	PeerCredentials peer;
	if (peer.ReadFrom(fd) != B_OK || !peer.IsSameUser()) {
		close(fd);
		return B_PERMISSION_DENIED;
	}
	// Reads and writes wait by poll, with the deadline of each request.
	fFD = fd;
	return B_OK;
}


status_t
RegistrarLink::Request(const BMessage& request, BMessage* reply,
	bigtime_t deadline)
{
	if (fFD < 0)
		return B_NO_INIT;
	uint32 serial = ++fSerial;
	std::string frame;
	status_t status = FrameWriter::Compose(kFrameRequest, kFrameWantsReply,
		serial, 0, request, &frame);
	if (status != B_OK)
		return status;
	size_t written;
	status = FrameWriter::WriteAll(fFD, frame.data(), frame.size(), deadline,
		&written);
	while (status == B_OK) {
		FrameHeader header;
		status = fReader.Peek(&header);
		if (status == B_OK) {
			status = fReader.Take(reply);
			if (status == B_OK && header.serial == serial)
				return B_OK;
			continue;
		}
		if (status == B_WOULD_BLOCK)
			status = fReader.Fill(fFD, deadline);
	}
	// The link is of no use after a failure mid-way.
	Close();
	return status == B_BAD_DATA ? B_BAD_REPLY : status;
}


status_t
RegistrarLink::Ask(const BMessage& request, BMessage* reply)
{
	bigtime_t deadline = deadline_after(kAskTimeout);
	RegistrarLink link;
	status_t status = link.Connect(deadline);
	if (status != B_OK)
		return status;
	return link.Request(request, reply, deadline);
}


status_t
RegistrarLink::ReplyStatus(const BMessage& reply)
{
	int32 error;
	if (reply.FindInt32("error", &error) == B_OK)
		return error < B_OK ? error : B_ERROR;
	return B_OK;
}

}	// namespace kits
