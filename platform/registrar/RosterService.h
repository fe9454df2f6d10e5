// The roster's side of the registrar: the handlers of the registrar
// protocol (private/RegistrarProtocol.h) over the list of running
// applications, and the shared page of the active one.
//
// It knows each connection only as a RosterClient: the process at its
// other end, as the kernel told it, whether an application registered on
// it, and the teams that process serves (registered on it for programs that
// are no applications of their own). The serving loop (RegistrarServer)
// reads the requests and writes the replies.
#ifndef _KITS_ROSTER_SERVICE_H
#define _KITS_ROSTER_SERVICE_H

#include <set>
#include <string>

#include <Message.h>

#include "AppList.h"
#include "RosterPagePublisher.h"

namespace kits {

struct RosterClient {
	explicit RosterClient(pid_t peer) : peer(peer) {}

	const pid_t peer;
	bool registered = false;
	// The connection's process serves teams (kServeTeams).
	bool servesTeams = false;
	// Teams registered on this connection with kRegisterServedTeam.
	std::set<team_id> served;
};

class RosterService {
public:
	RosterService();

	// Makes the shared page, before any application can register and map
	// it; problem tells what failed.
	status_t PublishPage(std::string* problem) { return fPage.Create(problem); }
	// Publishes that none is active, for the applications that still read
	// the page of a registrar that has ended.
	void ClearPage() { fPage.Publish(nullptr); }

	// Answers one request of the client's; a failure puts "error" into
	// reply. Returns the descriptor to go along with the reply (the shared
	// page's, for a registration or kGetRosterPage), -1 for none; it stays
	// the service's.
	int Handle(RosterClient& client, const BMessage& request,
		BMessage* reply);
	// The client's connection has closed: the end of the application
	// registered on it, also of one that crashed.
	void ClientGone(RosterClient& client);

	// No application of its own is registered: the teams that a bridge
	// serves do not count, they are there only while applications are.
	bool IsIdle() const { return !fApps.HasSelfServing(); }
	// Since when it is idle: the start, or when the last application of its
	// own went.
	bigtime_t IdleSince() const { return fIdleSince; }

private:
	void HandleRegister(RosterClient& client, const BMessage& request,
		BMessage* reply);
	void HandleRegisterServed(RosterClient& client, const BMessage& request,
		BMessage* reply);
	void HandleUnregisterServed(RosterClient& client, const BMessage& request,
		BMessage* reply);
	void HandleActivate(const BMessage& request, BMessage* reply);
	void HandleAppInfo(const BMessage& request, BMessage* reply);
	void HandleAppList(const BMessage& request, BMessage* reply);
	void SetActive(team_id team);
	void AppGone(team_id team);

	RosterPagePublisher fPage;
	AppList fApps;
	team_id fActive = -1;
	bigtime_t fIdleSince;
};

}	// namespace kits

#endif // _KITS_ROSTER_SERVICE_H
