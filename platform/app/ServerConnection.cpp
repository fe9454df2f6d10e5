/*
 * Writes frames to a socket it owns, one writer at a time, and cuts the connection for good when a
 * write fails.
 */
#include "ServerConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "SocketWait.h"

namespace kits {

ServerConnection::ServerConnection(int fd, team_id peer)
	:
	fFD(fd),
	fPeer(peer),
	fReader(frame_kind_bit(kFrameRequest))
{
}


ServerConnection::~ServerConnection()
{
	close(fFD);
}


status_t
ServerConnection::WriteFrame(const std::string& frame, bigtime_t timeout)
{
	if (fCut.load(std::memory_order_acquire))
		return B_BAD_PORT_ID;
	// Fixed before the lock is taken, so time spent behind another writer counts against the
	// timeout.
	bigtime_t deadline = deadline_after(timeout);
	std::lock_guard<std::mutex> lock(fWriteLock);
	size_t written;
	status_t status = FrameWriter::WriteAll(fFD, frame.data(), frame.size(),
		deadline, &written);
	if (status != B_OK)
		Cut();
	return status;
}


void
ServerConnection::Cut()
{
	// Shutdown leaves the descriptor open until the destructor, so its number cannot be reused
	// under a thread still using it.
	if (!fCut.exchange(true))
		shutdown(fFD, SHUT_RDWR);
}

}	// namespace kits
