#include "BridgeService.h"

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <AppDefs.h>

#include "BridgedScripting.h"
#include "MessageDelivery.h"
#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

BridgeService::BridgeService(X11Bridge& bridge)
	:
	fBridge(bridge),
	fServer(TransportServer::Default())
{
	fWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}


BridgeService::~BridgeService()
{
	EndAllTeams();
	fServer.Stop();
	fLink.Close();
	if (fWake >= 0)
		close(fWake);
}


status_t
BridgeService::Begin()
{
	if (fWake < 0)
		return errno_to_status(errno);
	return ConnectRegistrar();
}


void
BridgeService::Stop()
{
	fStopping = true;
	Wake();
}


void
BridgeService::DisplayEnded()
{
	fDisplayEnded = true;
	Wake();
}


void
BridgeService::DisplayChanged(const DisplayChange& change)
{
	if (change.activeChanged)
		fActivationPending = true;
	Wake();
}


void
BridgeService::Wake()
{
	uint64 one = 1;
	ssize_t written = write(fWake, &one, sizeof(one));
	(void)written;	// a full counter wakes Run() as well
}


BridgeService::End
BridgeService::Run()
{
	Reconcile();
	while (true) {
		if (fStopping)
			return kStopped;
		if (fDisplayEnded)
			return kDisplayGone;
		if (!fLink.IsConnected()) {
			EndAllTeams();
			if (!ReconnectRegistrar())
				return kRegistrarGone;
			Reconcile();
			continue;
		}

		pollfd entries[2] = {
			{ fWake, POLLIN, 0 },
			{ fLink.FD(), POLLIN, 0 },
		};
		int result = poll(entries, 2, WaitTimeout());
		if (result < 0 && errno != EINTR)
			return kStopped;
		if (entries[1].revents != 0) {
			// The registrar says nothing unasked: what comes is its end (or
			// bytes out of place, which spoil the connection as well).
			char byte;
			ssize_t got = recv(fLink.FD(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
			if (got >= 0 || (errno != EAGAIN && errno != EINTR)) {
				fLink.Close();
				continue;
			}
		}
		if (entries[0].revents != 0) {
			uint64 count;
			ssize_t got = read(fWake, &count, sizeof(count));
			(void)got;
		}
		if (!fStopping && !fDisplayEnded)
			Reconcile();
	}
}


int
BridgeService::WaitTimeout() const
{
	bigtime_t next = fTeams.NextExpiry();
	if (next == B_INFINITE_TIMEOUT)
		return -1;
	bigtime_t wait = next - system_time();
	return wait <= 0 ? 0 : (int)((wait + 999) / 1000);
}


bool
BridgeService::ReconnectRegistrar()
{
	// A registrar that stalled and one that was replaced both show as the
	// end of the connection; a new connection finds out which. The teams
	// start again with new ids: the old ones may still be listed until the
	// registrar has seen the old connection close.
	return ConnectRegistrar() == B_OK;
}


status_t
BridgeService::ConnectRegistrar()
{
	status_t status = fLink.Connect(deadline_after(kRequestTimeout));
	if (status != B_OK)
		return status;
	// Said at once: the registrar cuts a connection that neither registers
	// nor serves teams, and this one may have none to register for a while.
	BMessage hello(kServeTeams);
	status = Ask(hello);
	if (status != B_OK)
		fLink.Close();
	return status;
}


void
BridgeService::Reconcile()
{
	// Taken before the copy: an activation that comes after the look below
	// is not lost but asks for another round.
	bool activationPending = fActivationPending.exchange(false);
	std::shared_ptr<const DisplaySnapshot> snapshot = fBridge.Snapshot();
	if (!snapshot->scanned)
		return;

	bool activeStarted = false;
	for (const BridgedTeams::Change& change
			: fTeams.Follow(*snapshot, system_time())) {
		if (!fLink.IsConnected())
			return;
		if (change.kind == BridgedTeams::Change::kEnd)
			EndTeam(change.team);
		else if (StartTeam(change.team)
			&& change.team.key == snapshot->activeClient)
			activeStarted = true;
	}
	if (fLink.IsConnected() && (activationPending || activeStarted))
		Activate(*snapshot);
}


bool
BridgeService::StartTeam(const BridgedTeams::Team& team)
{
	// The registrar first: once it lists the team as this process's, the
	// socket of that name is this process's to take.
	BMessage request(kRegisterServedTeam);
	request.AddInt32("team", team.team);
	request.AddString("signature", team.signature.c_str());
	status_t status = Ask(request);
	if (status != B_OK) {
		fTeams.Forget(team.team);
		// Still listed from an earlier connection: the client gets the next
		// id at once.
		if (status == B_NAME_IN_USE)
			Wake();
		return false;
	}

	ClientKey key = team.key;
	status = fServer.AddEndpoint(team.team, team.signature,
		[this, key](BMessage* message, int32 token) {
			return Deliver(key, message, token);
		});
	if (status != B_OK) {
		// Out of descriptors, most likely: the client waits for the next
		// change of the display.
		BMessage end(kUnregisterServedTeam);
		end.AddInt32("team", team.team);
		Ask(end);
		fTeams.Forget(team.team);
		return false;
	}
	return true;
}


void
BridgeService::EndTeam(const BridgedTeams::Team& team)
{
	fServer.RemoveEndpoint(team.team);
	BMessage request(kUnregisterServedTeam);
	request.AddInt32("team", team.team);
	Ask(request);
}


void
BridgeService::EndAllTeams()
{
	// The registrar forgets them with the connection; their sockets go
	// here.
	for (const BridgedTeams::Team& team : fTeams.All())
		fServer.RemoveEndpoint(team.team);
	fTeams.Clear();
}


void
BridgeService::Activate(const DisplaySnapshot& snapshot)
{
	team_id team = -1;
	if (snapshot.activeClient != kNoClient)
		team = fTeams.TeamOf(snapshot.activeClient);
	else if (snapshot.activePlatformTeam > 0)
		team = snapshot.activePlatformTeam;
	if (team < 0)
		return;
	BMessage request(kActivateApp);
	request.AddInt32("team", team);
	Ask(request);
}


status_t
BridgeService::Ask(BMessage& request)
{
	BMessage reply;
	status_t status = fLink.Request(request, &reply,
		deadline_after(kRequestTimeout));
	if (status != B_OK)
		return status;
	return RegistrarLink::ReplyStatus(reply);
}


status_t
BridgeService::Deliver(ClientKey key, BMessage* message, int32 token)
{
	std::unique_ptr<BMessage> owned(message);
	// A bridged program has one handler: the one a messenger made from its
	// signature and team reaches. Any other token names nothing.
	if (token != kPreferredHandlerToken)
		return B_BAD_HANDLER;
	std::shared_ptr<const DisplaySnapshot> snapshot = fBridge.Snapshot();
	BridgedScripting::Answer(message, *snapshot, key,
		[this](uint32 window) { return fBridge.Close(window); });
	return B_OK;
}

}	// namespace kits
