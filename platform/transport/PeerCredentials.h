// Who is at the other end of a connected Unix socket, as the kernel tells it
// (SO_PEERCRED): taken before a single byte of the peer is read or trusted.
#ifndef _KITS_PEER_CREDENTIALS_H
#define _KITS_PEER_CREDENTIALS_H

#include <sys/types.h>

#include <SupportDefs.h>

namespace kits {

struct PeerCredentials {
	// 0 when the peer's process has already ended (its socket outlives it
	// for a moment).
	pid_t pid = -1;
	uid_t uid = (uid_t)-1;
	gid_t gid = (gid_t)-1;

	status_t ReadFrom(int fd);
	// The peer runs under this process's effective user.
	bool IsSameUser() const;
};

}	// namespace kits

#endif // _KITS_PEER_CREDENTIALS_H
