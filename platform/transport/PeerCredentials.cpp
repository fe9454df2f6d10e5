/*
 * Asks the kernel for the credentials of a connected socket's peer and compares its user with this
 * process's effective one.
 */
#include "PeerCredentials.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace kits {

status_t
PeerCredentials::ReadFrom(int fd)
{
	ucred credentials = {};
	socklen_t length = sizeof(credentials);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
		return errno_to_status(errno);
	// The fields are set only after both checks, so a failed call leaves them as they were.
	if (length != sizeof(credentials) || credentials.pid < 0)
		return B_ERROR;
	pid = credentials.pid;
	uid = credentials.uid;
	gid = credentials.gid;
	return B_OK;
}


bool
PeerCredentials::IsSameUser() const
{
	return uid == geteuid();
}

}	// namespace kits
