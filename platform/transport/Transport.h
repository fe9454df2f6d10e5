// platform/transport: messages between teams. Transport (this header) is
// what the rest of the kits call. Below it:
// - frames (private/FrameFormat.h), built by FrameWriter and read by
//   FrameReader, on a FramedSocket: every connection of the platform;
// - PeerCheck, the one check of who is at the other end of a socket, and
//   UnixListener, which accepts only peers that pass it;
// - the sending side: each thread's SenderConnections, one
//   SenderConnection to each team it talks to;
// - the serving side: TransportServer, a pool of threads that serves the
//   endpoints (a team's socket) it listens on and the ServerConnection of
//   each peer, which speaks the server's side of the protocol (hello,
//   channel, requests, replies); RemoteReplyRoute takes a reply back, and
//   the ReplyFlusher writes what a slow reader's socket could not take.
// A process that serves teams of its own without being their application
// (a bridge to another window system) reuses the listener, the framed
// socket and the server side: TransportServer::AddEndpoint for each team.
//
// Every application listens on a Unix socket of its own in the runtime
// folder, named after its team. Peers are accepted only when they run
// under the same user (checked on both ends with SO_PEERCRED).
#ifndef _KITS_TRANSPORT_H
#define _KITS_TRANSPORT_H

#include <Message.h>
#include <OS.h>

#include "FrameFormat.h"

namespace kits {

class Transport {
public:
	// Starts listening on this team's socket and serving what arrives
	// (through deliver_incoming_message); the hello tells peers the
	// signature (NULL: none). Called once by the application's session.
	static status_t Start(const char* signature);
	// Stops serving: joins the transport's threads and removes the socket.
	static void Stop();

	// Sends a message to the handler with the token in another team. With
	// a reply message, waits for the reply (within the two timeouts;
	// B_INFINITE_TIMEOUT waits without limit) and puts it there; a target
	// that dies meanwhile ends the wait at once with an error. When
	// signature is not NULL, the team must run under that signature. The
	// calling thread passes safe points while it waits.
	//
	// The deliveryTimeout covers connecting and writing, the replyTimeout
	// the wait for the reply. Statuses: B_BAD_TEAM_ID when no such team
	// listens, or when it runs under another signature than the one given
	// (signatures compare without regard to case); B_PERMISSION_DENIED
	// when the team's socket is held by another user's process, or by one
	// that does not serve that team (PeerCheck); B_TIMED_OUT; B_BAD_PORT_ID
	// when the target closed the connection (it died) before its reply
	// came; B_BAD_REPLY for a reply that is no message; B_MESSAGE_TOO_BIG
	// for a message over kMaxMessageSize. Each thread keeps its own
	// connection to each team, so the reply is read by the thread that
	// waits for it.
	static status_t Send(team_id team, const char* signature, int32 token,
		const BMessage& message, BMessage* reply, bigtime_t deliveryTimeout,
		bigtime_t replyTimeout);

	// B_OK when the team can be reached (and runs under the signature, when
	// given).
	static status_t Probe(team_id team, const char* signature);
};

}	// namespace kits

#endif // _KITS_TRANSPORT_H
