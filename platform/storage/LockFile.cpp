/*
 * Takes an exclusive file lock by polling: flock is tried without blocking, with 10 ms between
 * tries, so that the deadline can be kept.
 */
#include "LockFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kits {

namespace {

const useconds_t kLockPoll = 10000;

}	// namespace


status_t
take_lock_file(const std::string& path, bigtime_t wait, int* fd)
{
	*fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (*fd < 0)
		return errno_to_status(errno);
	bigtime_t deadline = system_time() + wait;
	while (flock(*fd, LOCK_EX | LOCK_NB) != 0) {
		if (errno != EWOULDBLOCK && errno != EINTR) {
			status_t status = errno_to_status(errno);
			close(*fd);
			*fd = -1;
			return status;
		}
		// Comes after a failed try, so a wait of 0 still tries the lock once.
		if (system_time() >= deadline) {
			close(*fd);
			*fd = -1;
			return B_BUSY;
		}
		usleep(kLockPoll);
	}
	return B_OK;
}

}	// namespace kits
