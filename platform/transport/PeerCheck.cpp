#include "PeerCheck.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include <Message.h>

#include "FramedSocket.h"
#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

namespace {

// The longest the registrar is given to say who serves a team.
const bigtime_t kServingQueryTimeout = 5000000;


status_t
ReadCredentials(int fd, PeerCredentials* peer)
{
	ucred credentials = {};
	socklen_t length = sizeof(credentials);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
		|| length != sizeof(credentials) || credentials.pid < 0)
		return B_PERMISSION_DENIED;
	peer->pid = credentials.pid;
	peer->uid = credentials.uid;
	peer->gid = credentials.gid;
	return B_OK;
}


// The process that the registrar lists as serving the team's socket.
status_t
ServingProcess(team_id team, bigtime_t deadline, pid_t* pid)
{
	BMessage request(kGetAppInfo);
	request.AddInt32("team", team);
	BMessage reply;
	status_t status = FramedSocket::Ask(kRegistrarSocketName, request, &reply,
		std::min(deadline, deadline_after(kServingQueryTimeout)));
	if (status != B_OK)
		return status;
	int32 serving;
	if (reply.FindInt32("serving", &serving) != B_OK)
		return B_BAD_REPLY;
	*pid = serving;
	return B_OK;
}

}	// namespace


status_t
PeerCheck::Check(int fd, PeerCredentials* peer)
{
	PeerCredentials credentials;
	status_t status = ReadCredentials(fd, &credentials);
	if (status != B_OK)
		return status;
	if (credentials.pid == 0)
		return B_BAD_PORT_ID;
	if (credentials.uid != geteuid())
		return B_PERMISSION_DENIED;
	if (peer != nullptr)
		*peer = credentials;
	return B_OK;
}


status_t
PeerCheck::CheckHeldBy(int fd, pid_t pid)
{
	PeerCredentials peer;
	status_t status = Check(fd, &peer);
	if (status != B_OK)
		return status;
	return peer.pid == pid ? B_OK : B_PERMISSION_DENIED;
}


status_t
PeerCheck::CheckServesTeam(const PeerCredentials& peer, team_id team,
	bigtime_t deadline)
{
	// Today every team serves its own socket; the registrar is asked only
	// for a socket held by another process.
	if (peer.pid == team)
		return B_OK;
	pid_t serving;
	if (ServingProcess(team, deadline, &serving) == B_OK && serving == peer.pid)
		return B_OK;
	return B_PERMISSION_DENIED;
}

}	// namespace kits
