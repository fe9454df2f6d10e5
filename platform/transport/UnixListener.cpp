/*
 * Listens on a Unix stream socket and hands out only connections whose peer passes the credential
 * check. Listen stores the descriptor once both bind and listen have succeeded, so a non-negative
 * fFD means a live listener. Unlink has to come before Close, which resets the descriptor that
 * Unlink tests.
 */
#include "UnixListener.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>


namespace kits {

namespace {

const int kListenBacklog = 128;
// The pause when out of descriptors.
const useconds_t kOutOfDescriptorsPause = 10000;

}	// namespace


UnixListener::~UnixListener()
{
	Close();
}


status_t
UnixListener::Listen(const std::string& name)
{
	Close();
	status_t status = fAddress.SetToRuntimeSocket(name);
	int fd;
	if (status == B_OK)
		status = open_unix_socket(&fd);
	if (status != B_OK)
		return status;
	// bind fails when the path exists, even if nobody listens there any more.
	fAddress.Unlink();
	if (bind(fd, fAddress.Address(), fAddress.Length()) != 0
		|| listen(fd, kListenBacklog) != 0) {
		// errno is read before close, which may overwrite it.
		status = errno_to_status(errno);
		close(fd);
		return status;
	}
	fFD = fd;
	return B_OK;
}


status_t
UnixListener::Accept(int* fd, PeerCredentials* peer)
{
	while (true) {
		int accepted = accept4(fFD, nullptr, nullptr,
			SOCK_NONBLOCK | SOCK_CLOEXEC);
		if (accepted < 0) {
			switch (errno) {
				case EINTR:
				case ECONNABORTED:
					// Neither an interrupted call nor a connection aborted while queued says
					// anything about the next one.
					continue;
				case EAGAIN:
					return B_WOULD_BLOCK;
				case EMFILE:
				case ENFILE:
				case ENOBUFS:
				case ENOMEM:
				{
					// Taken before usleep, which may change errno.
					status_t status = errno_to_status(errno);
					usleep(kOutOfDescriptorsPause);
					return status;
				}
				default:
					return errno_to_status(errno);
			}
		}
		// Nothing of a peer that fails the check is read: it is closed at
		// once.
		if (PeerCheck::Check(accepted, peer) != B_OK) {
			close(accepted);
			continue;
		}
		*fd = accepted;
		return B_OK;
	}
}


void
UnixListener::Unlink()
{
	if (fFD >= 0)
		fAddress.Unlink();
}


void
UnixListener::Shutdown()
{
	if (fFD >= 0)
		shutdown(fFD, SHUT_RDWR);
}


void
UnixListener::Close()
{
	if (fFD >= 0)
		close(fFD);
	fFD = -1;
}

}	// namespace kits
