#include "SenderConnection.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "PeerCredentials.h"
#include "PlatformPaths.h"
#include "SocketAddress.h"
#include "SocketWait.h"

namespace kits {



SenderConnection::SenderConnection(int fd, team_id team)
	:
	fFD(fd),
	fTeam(team),
	fReader(frame_kind_bit(kFrameHello) | frame_kind_bit(kFrameReply))
{
}


SenderConnection::~SenderConnection()
{
	close(fFD);
	if (fReplyFD >= 0)
		close(fReplyFD);
}


status_t
SenderConnection::Open(team_id team, bigtime_t deadline,
	std::unique_ptr<SenderConnection>* connection)
{
	if (team <= 0)
		return B_BAD_TEAM_ID;
	std::string folder;
	status_t status = runtime_directory(&folder);
	if (status != B_OK)
		return status;
	SocketAddress address;
	status = address.SetTo(folder, team_socket_name(team));
	if (status != B_OK)
		return status;

	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return errno_to_status(errno);
	std::unique_ptr<SenderConnection> opened(new SenderConnection(fd, team));
	status = address.Connect(fd, deadline);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_BAD_TEAM_ID : status;

	// The server must be this user's, and the team the socket is named
	// after: a stale socket file taken over by another process is refused.
	PeerCredentials peer;
	if (peer.ReadFrom(fd) != B_OK)
		return B_PERMISSION_DENIED;
	// A team that is ending may still take a connection for a moment.
	if (peer.pid == 0)
		return B_BAD_TEAM_ID;
	if (!peer.IsSameUser() || peer.pid != team)
		return B_PERMISSION_DENIED;

	// Reads block from now on; waits with a time limit poll first.
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
		return errno_to_status(errno);

	status = opened->ReadHello(deadline);
	if (status == B_OK)
		status = opened->OpenChannel(deadline);
	if (status == B_BAD_PORT_ID)
		return B_BAD_TEAM_ID;	// it closed before it said hello: gone
	if (status != B_OK)
		return status;
	*connection = std::move(opened);
	return B_OK;
}


status_t
SenderConnection::ReadHello(bigtime_t deadline)
{
	while (true) {
		FrameHeader header;
		status_t status = fReader.Peek(&header);
		if (status == B_OK) {
			BMessage hello;
			if (header.kind != kFrameHello || fReader.Take(&hello) != B_OK
				|| hello.what != kHelloCode)
				return B_BAD_REPLY;
			const char* signature = "";
			hello.FindString(kHelloSignatureField, &signature);
			fSignature = signature;
			return B_OK;
		}
		if (status != B_WOULD_BLOCK)
			return B_BAD_REPLY;
		status = fReader.Fill(fFD, deadline);
		if (status != B_OK)
			return status;
	}
}


status_t
SenderConnection::OpenChannel(bigtime_t deadline)
{
	// Nothing but the hello comes on the connection itself.
	if (fReader.Pending() != 0)
		return B_BAD_REPLY;
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
		return errno_to_status(errno);

	std::string frame;
	status_t status = FrameWriter::Compose(kFrameChannel, 0, 0, 0,
		BMessage(kChannelCode), &frame);
	// The whole frame goes in one message with the descriptor; a frame of
	// a few dozen bytes on a fresh connection is never sent in part.
	iovec vector = { frame.data(), frame.size() };
	alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
	msghdr message = {};
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	cmsghdr* header = CMSG_FIRSTHDR(&message);
	header->cmsg_level = SOL_SOCKET;
	header->cmsg_type = SCM_RIGHTS;
	header->cmsg_len = CMSG_LEN(sizeof(int));
	memcpy(CMSG_DATA(header), &pair[1], sizeof(int));

	while (status == B_OK) {
		ssize_t sent = sendmsg(fFD, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
		if (sent == (ssize_t)frame.size())
			break;
		if (sent >= 0)
			status = B_BAD_PORT_ID;
		else if (errno == EAGAIN)
			status = wait_for_socket(fFD, POLLOUT, deadline);
		else if (errno != EINTR)
			status = socket_error(errno);
	}
	close(pair[1]);
	if (status != B_OK) {
		close(pair[0]);
		return status;
	}
	fReplyFD = pair[0];
	fReader.SetAcceptedKinds(frame_kind_bit(kFrameReply));
	return B_OK;
}


bool
SenderConnection::LooksAlive()
{
	for (int fd : { fFD, fReplyFD }) {
		char byte;
		ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
		if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
			return false;
	}
	return true;
}

}	// namespace kits
