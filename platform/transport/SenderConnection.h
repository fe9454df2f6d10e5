// The sending side of one connection to another team's server, owned by
// one thread: it writes its requests on the connection and reads its own
// replies on the reply channel it handed the server (FrameFormat.h).
#ifndef _KITS_SENDER_CONNECTION_H
#define _KITS_SENDER_CONNECTION_H

#include <memory>
#include <string>

#include <OS.h>

#include "FramedSocket.h"

namespace kits {

class SenderConnection {
public:
	~SenderConnection();

	SenderConnection(const SenderConnection&) = delete;
	SenderConnection& operator=(const SenderConnection&) = delete;

	// Connects to the team's socket by the deadline, checks that the server
	// is this user's process that serves the team (PeerCheck), reads its
	// hello and hands it the reply channel.
	// B_BAD_TEAM_ID when no such team listens, B_PERMISSION_DENIED when the
	// server is not who it should be, B_TIMED_OUT, B_BAD_REPLY for a
	// malformed hello.
	static status_t Open(team_id team, bigtime_t deadline,
		std::unique_ptr<SenderConnection>* connection);

	team_id Team() const { return fTeam; }
	const std::string& Signature() const { return fSignature; }
	FramedSocket& Socket() { return fSocket; }

	// Waits until the reply to the request with that serial has come on
	// the reply channel (FramedSocket::AwaitReply); a wait without a limit
	// waits in the read itself.
	status_t AwaitReply(uint32 serial, bigtime_t deadline)
		{ return fSocket.AwaitReply(serial, deadline, fReplyFD, true); }

	// False when the server has closed its end (checked without waiting).
	bool LooksAlive();

private:
	explicit SenderConnection(team_id team);

	status_t ReadHello(bigtime_t deadline);
	status_t OpenChannel(bigtime_t deadline);

	const team_id fTeam;
	FramedSocket fSocket;
	int fReplyFD = -1;
	std::string fSignature;
};

}	// namespace kits

#endif // _KITS_SENDER_CONNECTION_H
