// The roster's side of the registrar: the handlers of the registrar
// protocol (private/RegistrarProtocol.h) over the list of running
// applications, and the shared page of the active one.
//
// It knows each connection only as a RosterClient: the process at its
// other end, as the kernel told it, and whether an application registered
// on it. The serving loop (RegistrarServer) reads the requests and writes
// the replies.
#ifndef _KITS_ROSTER_SERVICE_H
#define _KITS_ROSTER_SERVICE_H

#include <string>

#include <Message.h>

#include "AppList.h"
#include "RosterPagePublisher.h"

namespace kits {

struct RosterClient {
	explicit RosterClient(pid_t peer) : peer(peer) {}

	const pid_t peer;
	bool registered = false;
};

class RosterService {
public:
	RosterService();

	// Makes the shared page in the folder, before any application can
	// register and map it.
	status_t PublishPage(const std::string& folder);
	// Publishes that none is active and removes the page file.
	void RemovePage() { fPage.Remove(); }

	// Answers one request of the client's; a failure puts "error" into
	// reply.
	void Handle(RosterClient& client, const BMessage& request,
		BMessage* reply);
	// The client's connection has closed: the end of the application
	// registered on it, also of one that crashed.
	void ClientGone(RosterClient& client);

	bool IsEmpty() const { return fApps.IsEmpty(); }
	// Since when no application is registered: the start, or when the last
	// one went.
	bigtime_t EmptySince() const { return fEmptySince; }

private:
	void HandleRegister(RosterClient& client, const BMessage& request,
		BMessage* reply);
	void HandleActivate(const BMessage& request, BMessage* reply);
	void HandleAppInfo(const BMessage& request, BMessage* reply);
	void HandleAppList(const BMessage& request, BMessage* reply);
	void SetActive(team_id team);
	void AppGone(team_id team);

	RosterPagePublisher fPage;
	AppList fApps;
	team_id fActive = -1;
	bigtime_t fEmptySince;
};

}	// namespace kits

#endif // _KITS_ROSTER_SERVICE_H
