// One connection that a team's server accepted: the socket, what has been
// read of it, the sender's reply channel, and the lock that keeps replies
// from mixing.
//
// The serving thread that holds the connection (one at a time, by
// EPOLLONESHOT) is the only reader; replies may be written from any thread.
// The sockets are closed when the last owner (the server, or a reply route
// still out) lets go, so a descriptor is never reused under a writer.
#ifndef _KITS_SERVER_CONNECTION_H
#define _KITS_SERVER_CONNECTION_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <OS.h>

#include "FrameFormat.h"
#include "FrameReader.h"

namespace kits {

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
	ServerConnection(int fd, team_id peer);
	~ServerConnection();

	ServerConnection(const ServerConnection&) = delete;
	ServerConnection& operator=(const ServerConnection&) = delete;

	int FD() const { return fFD; }
	team_id PeerTeam() const { return fPeer; }
	FrameReader& Reader() { return fReader; }

	// Reads what the socket has into the reader, with any descriptor that
	// comes along (only the sender's reply channel may). B_OK, B_WOULD_BLOCK
	// when there is nothing, B_BAD_PORT_ID at the end, B_BAD_DATA for
	// descriptors out of place.
	status_t Receive(size_t* received, size_t* room);
	// Takes the descriptor that came with a channel frame as the channel
	// replies go on: it must be a Unix stream socket whose other end the
	// sender itself holds. B_BAD_DATA otherwise (the connection is to be
	// cut).
	status_t InstallChannel();
	// A descriptor came that no channel frame has claimed.
	bool HasUnclaimedDescriptor() const { return fPendingFD >= 0; }

	// Held while the connection is rearmed in the epoll set: a thread that
	// takes the next event at once and drops the connection waits for the
	// rearm to be over before the socket may close.
	std::mutex& ArmLock() { return fArmLock; }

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
	int OutputFDLocked() const { return fReplyFD >= 0 ? fReplyFD : fFD; }

	const int fFD;
	const team_id fPeer;
	FrameReader fReader;
	int fPendingFD = -1;		// the serving thread's alone
	std::mutex fArmLock;
	std::mutex fWriteLock;		// guards fReplyFD's use and change
	int fReplyFD = -1;			// -1: replies go on fFD
	std::string fKeptBack;		// bytes of replies not yet written
	size_t fKeptWritten = 0;	// of them, those written since
	bigtime_t fLastProgress = 0;
	std::atomic<bool> fCut{false};
};

}	// namespace kits

#endif // _KITS_SERVER_CONNECTION_H
