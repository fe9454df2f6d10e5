/*
 * Turns timeouts into absolute deadlines, waits on a socket against them and maps socket errors to
 * statuses. As deadlines are absolute, a wait that a signal interrupts resumes with only the time
 * left.
 */
#include "SocketWait.h"

#include <cerrno>
#include <ctime>

#include <poll.h>

#include <OS.h>

namespace kits {

bigtime_t
deadline_after(bigtime_t timeout)
{
	if (timeout < 0)
		timeout = 0;
	bigtime_t now = system_time();
	// Compared by subtraction, since now + timeout could overflow.
	if (timeout >= B_INFINITE_TIMEOUT - now)
		return B_INFINITE_TIMEOUT;
	return now + timeout;
}


status_t
wait_for_socket(int fd, short events, bigtime_t deadline)
{
	while (true) {
		timespec remaining;
		timespec* timeout = nullptr;
		if (deadline != B_INFINITE_TIMEOUT) {
			bigtime_t left = deadline - system_time();
			// A passed deadline still polls once, so a ready socket gives B_OK.
			if (left < 0)
				left = 0;
			remaining.tv_sec = (time_t)(left / 1000000);
			remaining.tv_nsec = (long)(left % 1000000) * 1000;
			timeout = &remaining;
		}
		pollfd entry = { fd, events, 0 };
		int result = ppoll(&entry, 1, timeout, nullptr);
		if (result > 0)
			return B_OK;
		if (result == 0)
			return B_TIMED_OUT;
		if (errno != EINTR)
			return errno_to_status(errno);
	}
}


status_t
socket_error(int error)
{
	switch (error) {
		case EPIPE:
		case ECONNRESET:
		case ENOTCONN:
			return B_BAD_PORT_ID;
		case EAGAIN:
			return B_WOULD_BLOCK;
		default:
			return errno_to_status(error);
	}
}

}	// namespace kits
