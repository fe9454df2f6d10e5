/*
 * Opens a connection to a team's server in fixed steps: connect, check who serves the team, read
 * the hello, then pass one end of a socket pair as the reply channel. From then on requests go out
 * on fSocket and replies come in on fReplyFD, both using the reader and serials of fSocket. A
 * failed step destroys the half-open object, which closes its descriptors.
 */
#include "SenderConnection.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "SocketAddress.h"
#include "SocketWait.h"

namespace kits {

SenderConnection::SenderConnection(team_id team)
	:
	fTeam(team),
	fSocket(frame_kind_bit(kFrameHello) | frame_kind_bit(kFrameReply))
{
}


SenderConnection::~SenderConnection()
{
	if (fReplyFD >= 0)
		close(fReplyFD);
}


status_t
SenderConnection::Open(team_id team, bigtime_t deadline,
	std::unique_ptr<SenderConnection>* connection)
{
	if (team <= 0)
		return B_BAD_TEAM_ID;
	std::unique_ptr<SenderConnection> opened(new SenderConnection(team));
	PeerCredentials peer;
	status_t status = opened->fSocket.Connect(team_socket_name(team),
		deadline, &peer);
	if (status == B_OK)
		status = PeerCheck::CheckServesTeam(peer, team, deadline);
	if (status == B_OK)
		status = opened->ReadHello(deadline);
	if (status == B_OK)
		status = opened->OpenChannel(deadline);
	// Nothing listens, or the team is ending (its socket may still take a
	// connection for a moment, and close before its hello): gone.
	if (status == B_ENTRY_NOT_FOUND || status == B_BAD_PORT_ID)
		return B_BAD_TEAM_ID;
	if (status != B_OK)
		return status;
	*connection = std::move(opened);
	return B_OK;
}


status_t
SenderConnection::ReadHello(bigtime_t deadline)
{
	FrameHeader header;
	status_t status = fSocket.WaitForFrame(&header, deadline);
	// A malformed frame counts as a bad reply from the server, in line with the other hello checks
	// below.
	if (status == B_BAD_DATA)
		return B_BAD_REPLY;
	if (status != B_OK)
		return status;
	BMessage hello;
	if (header.kind != kFrameHello || fSocket.Reader().Take(&hello) != B_OK
		|| hello.what != kHelloCode)
		return B_BAD_REPLY;
	const char* signature = "";
	hello.FindString(kHelloSignatureField, &signature);
	fSignature = signature;
	return B_OK;
}


status_t
SenderConnection::OpenChannel(bigtime_t deadline)
{
	// Nothing but the hello comes on the connection itself.
	if (fSocket.Reader().Pending() != 0)
		return B_BAD_REPLY;
	// pair[0] stays here for reading replies; pair[1] goes to the server.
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
		ssize_t sent = sendmsg(fSocket.FD(), &message,
			MSG_DONTWAIT | MSG_NOSIGNAL);
		if (sent == (ssize_t)frame.size())
			break;
		// A partial send cannot be repeated, as the descriptor would go out again with the start
		// of the frame, so it ends the attempt.
		if (sent >= 0)
			status = B_BAD_PORT_ID;
		else if (errno == EAGAIN)
			status = wait_for_socket(fSocket.FD(), POLLOUT, deadline);
		else if (errno != EINTR)
			status = socket_error(errno);
	}
	// The server gets its own copy with the message. If this one stayed open, the end of the
	// stream would not show on pair[0] when the server closes its copy.
	close(pair[1]);
	if (status != B_OK) {
		close(pair[0]);
		return status;
	}
	fReplyFD = pair[0];
	// The hello is done, so a second one is now refused. The reader was empty before the switch,
	// so bytes of the two sockets cannot mix in it.
	fSocket.Reader().SetAcceptedKinds(frame_kind_bit(kFrameReply));
	return B_OK;
}


bool
SenderConnection::LooksAlive()
{
	for (int fd : { fSocket.FD(), fReplyFD }) {
		char byte;
		// MSG_PEEK leaves the byte for the reader. Waiting data, such as a late reply, counts as
		// alive, and so does EAGAIN; only an end of stream or another error does not.
		ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
		if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
			return false;
	}
	return true;
}

}	// namespace kits
