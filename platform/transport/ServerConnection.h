// The server's end of one connection that a team's socket accepted: the
// server's side of the protocol (FrameFormat.h). It says hello, takes the
// sender's reply channel, hands every request on with the route of its
// reply, and writes the replies, without ever letting the answering thread
// wait on a slow reader.
//
// One thread at a time serves the connection (Serve), and it alone reads;
// replies may be written from any thread. The sockets are closed when the
// last owner (the server, or a reply route still out) lets go, so a
// descriptor is never reused under a writer. Nothing here knows how the
// connections are waited for: TransportServer's pool does that for the
// teams of this process, and another server may do it its own way.
//
// Every request is handed on under the priority of the thread that sent
// it: one that came with kFrameBackground in the background
// (ThreadPriority::ServeInBackground), any other under the serving thread's
// own. The serving thread stays so after the request, so that a thread that
// waits for the connection's next request waits at the sender's priority;
// whoever stops serving the connection gives the thread its own priority
// back.
#ifndef _KITS_SERVER_CONNECTION_H
#define _KITS_SERVER_CONNECTION_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <Message.h>
#include <OS.h>

#include "FrameFormat.h"
#include "FramedSocket.h"
#include "InheritingMutex.h"

namespace kits {

// Takes a message that came on a connection (owned), marked as delivered
// from the sender's team, with the route of its reply when the sender
// waits; the token names its handler. Runs on the serving thread, which it
// may use to handle the message. deliver_incoming_message is the
// application's. For a sender below B_LOW_PRIORITY it runs in the
// background (ThreadPriority.h): a lock it takes that a thread of normal
// priority may wait for is to be an InheritingMutex, and before it works
// with anything shared that cannot lift it (a connection to another
// server, a library's own locks) it leaves the background
// (ThreadPriority::ServeInBackground(false)) for the rest of the request.
typedef std::function<status_t(BMessage* message, int32 token)>
	MessageDeliverer;

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
	// fd: a connection that UnixListener::Accept gave; peer: the sender's
	// process, its team. A Serve that waits waits at most waitLimit for the
	// next bytes.
	ServerConnection(int fd, team_id peer, bigtime_t waitLimit);
	~ServerConnection();

	ServerConnection(const ServerConnection&) = delete;
	ServerConnection& operator=(const ServerConnection&) = delete;

	int FD() const { return fSocket.FD(); }
	team_id PeerTeam() const { return fPeer; }

	// Writes the hello frame (FrameWriter's, composed once by the server)
	// at once: the first thing on a new connection.
	status_t SayHello(const std::string& hello);

	enum class Served {
		kAll,		// everything that had come is served
		kNothing,	// the wait for bytes ended with none
		kEnd,		// closed, cut or malformed: the connection is to go
	};
	// Reads what has come and serves it: the reply channel, and every whole
	// request, handed to deliver. With wait, the first read waits for the
	// next bytes, up to the wait limit: a sender that waits for each reply
	// sends its next request on the same connection a moment later, which
	// is then read without a poll and its wake-up.
	Served Serve(const MessageDeliverer& deliver, bool wait = false);
	// Whether part of a frame has come and waits for the rest: a sender in
	// the middle of a frame, or one that sends slowly, is not waited for.
	bool HasPartOfAFrame() const { return fSocket.Reader().Pending() > 0; }

	// Writes a whole frame under the write lock, without waiting: what the
	// socket does not take at once is kept back, behind anything kept
	// before, and written by the ReplyFlusher as the peer reads. A peer
	// that lets more than kMaxKeptBack pile up, or reads nothing for the
	// flusher's stall limit, is cut: it does not read its replies.
	status_t WriteFrame(const std::string& frame);

	// The flusher's side: writes what the socket takes of what was kept
	// back. B_OK when all is written, B_WOULD_BLOCK when some is left,
	// another error when the connection is gone.
	status_t Flush();
	// The socket replies go on.
	int OutputFD();
	// When the socket last took bytes of what is kept back.
	bigtime_t LastProgress();

	// Room for two of the largest frames.
	static const size_t kMaxKeptBack = 2 * (kMaxMessageSize + kFrameHeaderSize);

	// Shuts the socket down both ways; the serving side then sees its end
	// and drops the connection.
	void Cut();

private:
	// Reads what the socket has, with any descriptor that comes along (only
	// the sender's reply channel may). As FramedSocket::Receive; B_BAD_DATA
	// for descriptors out of place.
	status_t Receive(bool* drained, bool wait);
	// Takes the descriptor that came with a channel frame as the channel
	// replies go on: it must be a Unix stream socket whose other end the
	// sender itself holds. B_BAD_DATA otherwise (the connection is to be
	// cut).
	status_t InstallChannel();
	void Deliver(const FrameHeader& header, BMessage* message,
		const MessageDeliverer& deliver);
	int OutputFDLocked() const { return fReplyFD >= 0 ? fReplyFD : FD(); }

	FramedSocket fSocket;		// read by the serving thread alone
	const team_id fPeer;
	int fPendingFD = -1;		// the serving thread's alone
	InheritingMutex fWriteLock;	// guards fReplyFD's use and change
	int fReplyFD = -1;			// -1: replies go on the connection
	std::string fKeptBack;		// bytes of replies not yet written
	size_t fKeptWritten = 0;	// of them, those written since
	bigtime_t fLastProgress = 0;
	std::atomic<bool> fCut{false};
};

}	// namespace kits

#endif // _KITS_SERVER_CONNECTION_H
