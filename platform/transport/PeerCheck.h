// Who is at the other end of a connected Unix socket of the platform, as the
// kernel tells it (SO_PEERCRED), checked before a single byte of the peer is
// read or trusted. Every socket passes this one check: every connection a
// listener accepts, every connection to a team's or the registrar's socket,
// and a sender's reply channel.
#ifndef _KITS_PEER_CHECK_H
#define _KITS_PEER_CHECK_H

#include <sys/types.h>

#include <OS.h>

namespace kits {

struct PeerCredentials {
	// 0 when the peer's process has already ended (its socket outlives it
	// for a moment).
	pid_t pid = -1;
	uid_t uid = (uid_t)-1;
	gid_t gid = (gid_t)-1;
};

class PeerCheck {
public:
	// The peer is alive and runs under this process's effective user; its
	// credentials go to peer (when not NULL). B_BAD_PORT_ID for a peer that
	// has ended, B_PERMISSION_DENIED for another user's (or when the kernel
	// does not tell).
	static status_t Check(int fd, PeerCredentials* peer = nullptr);

	// Check, and the peer is the process pid: a sender's reply channel must
	// come from the sender itself.
	static status_t CheckHeldBy(int fd, pid_t pid);

	// For a peer that passed Check on a team's socket: it is the process
	// that serves the team. That is the team's own process, or the process
	// the registrar lists as serving the team (one process may serve the
	// sockets of many teams); the registrar is asked, by the deadline, only
	// when the peer is not the team's own. B_PERMISSION_DENIED otherwise: a
	// stale socket file taken over by another process is refused.
	static status_t CheckServesTeam(const PeerCredentials& peer, team_id team,
		bigtime_t deadline);
};

}	// namespace kits

#endif // _KITS_PEER_CHECK_H
