/*
 * Sets up a two-socket link to a team's server: requests go out on the connected socket, and
 * replies come back on one end of a socket pair whose other end the server receives. Open runs its
 * steps in a fixed order, each only if the one before succeeded: connect, check the peer, read the
 * hello, pass the channel. Both sockets feed the same frame reader, so nothing may be left over
 * from the connection when the channel takes over.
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
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
		return errno_to_status(errno);

	std::string frame;
	status_t status = FrameWriter::Compose(kFrameChannel, 0, 0, 0,
		BMessage(kChannelCode), &frame);
	if (status == B_OK)
		status = fSocket.Write(frame, deadline, nullptr, pair[1]);
	// The descriptor sent along keeps this end alive for the server. A copy left open here would
	// hide the server's closing from reads on pair[0].
	close(pair[1]);
	if (status != B_OK) {
		close(pair[0]);
		return status;
	}
	fReplyFD = pair[0];
	fSocket.Reader().SetAcceptedKinds(frame_kind_bit(kFrameReply));
	return B_OK;
}


bool
SenderConnection::LooksAlive()
{
	for (int fd : { fSocket.FD(), fReplyFD }) {
		char byte;
		// Peeking leaves a late reply in place for AwaitReply to skip. Zero means the far end has
		// closed, while EAGAIN only means an idle connection, which counts as alive.
		ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
		if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
			return false;
	}
	return true;
}

}	// namespace kits
