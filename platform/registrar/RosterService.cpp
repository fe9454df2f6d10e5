/*
 * Answers roster requests from one list of application records and keeps the shared page in step
 * with which team is active. Handle picks the handler by the message code; a handler that refuses
 * puts "error" into the reply. A registration is noted both in the list and on its RosterClient,
 * so ClientGone can undo what a closed connection leaves behind. Removals go through AppGone,
 * which also clears the active team and restarts the idle time when the last self-serving
 * application goes.
 */
#include "RosterService.h"

#include <cstring>
#include <strings.h>

#include <AppDefs.h>
#include <Roster.h>

#include "RegistrarProtocol.h"

namespace kits {

namespace {

void
SetError(BMessage* reply, status_t error)
{
	reply->AddInt32("error", error);
}


void
AddAppInfo(BMessage* reply, const AppRecord& record)
{
	reply->AddInt32("team", record.team);
	reply->AddInt32("thread", record.thread);
	reply->AddInt32("flags", (int32)record.flags);
	reply->AddString("signature", record.signature.c_str());
	reply->AddInt32("serving", record.serving);
}

}	// namespace


RosterService::RosterService()
	:
	fIdleSince(system_time())
{
}


int
RosterService::Handle(RosterClient& client, const BMessage& request,
	BMessage* reply)
{
	switch (request.what) {
		case kRegisterApp:
			HandleRegister(client, request, reply);
			// HandleRegister tells its outcome through the reply alone, so "error" there is what
			// withholds the page from a refused application.
			return reply->HasName("error") ? -1 : fPage.Descriptor();
		case kGetRosterPage:
			return fPage.Descriptor();
		case kUnregisterApp:
			// Unregistering without a registration is no error. Clearing the flag matters:
			// otherwise ClientGone would later remove the record again, even one the same process
			// had since made over another connection.
			if (client.registered) {
				client.registered = false;
				AppGone(client.peer);
			}
			break;
		case kServeTeams:
			client.servesTeams = true;
			break;
		case kRegisterServedTeam:
			HandleRegisterServed(client, request, reply);
			break;
		case kUnregisterServedTeam:
			HandleUnregisterServed(client, request, reply);
			break;
		case kActivateApp:
			HandleActivate(request, reply);
			break;
		case kGetAppInfo:
			HandleAppInfo(request, reply);
			break;
		case kGetAppList:
			HandleAppList(request, reply);
			break;
		default:
			SetError(reply, B_BAD_VALUE);
			break;
	}
	return -1;
}


void
RosterService::ClientGone(RosterClient& client)
{
	if (client.registered)
		AppGone(client.peer);
	client.registered = false;
	// AppGone does not touch client.served, so the set can be walked here and emptied afterwards.
	for (team_id team : client.served)
		AppGone(team);
	client.served.clear();
}


void
RosterService::HandleRegister(RosterClient& client, const BMessage& request,
	BMessage* reply)
{
	const char* signature;
	int32 thread;
	int32 flags;
	// Allows one registration per connection and, through Find, one per process, even over a
	// second connection. The signature must be shorter than B_MIME_TYPE_LENGTH, which leaves room
	// for its terminating zero.
	if (client.registered || request.FindString("signature", &signature) != B_OK
		|| strlen(signature) >= B_MIME_TYPE_LENGTH
		|| request.FindInt32("thread", &thread) != B_OK
		|| request.FindInt32("flags", &flags) != B_OK
		|| fApps.Find(client.peer) != nullptr) {
		SetError(reply, B_BAD_VALUE);
		return;
	}

	// The team is who the kernel says is at the other end, whatever the
	// request claims; it serves its own socket.
	AppRecord record;
	record.team = client.peer;
	record.serving = client.peer;
	record.thread = thread;
	record.flags = (uint32)flags;
	record.signature = signature;
	record.IdentifyExecutable();

	// A conflicting launch is not added to the list. The running instance becomes the active one,
	// and its team goes back beside B_ALREADY_RUNNING.
	if (const AppRecord* running = fApps.FindConflict(record)) {
		team_id runningTeam = running->team;
		SetActive(runningTeam);
		SetError(reply, B_ALREADY_RUNNING);
		reply->AddInt32("team", runningTeam);
		return;
	}
	fApps.Add(record);
	client.registered = true;

	// A claim to have been active counts only while no team is: with fActive at 812, the newcomer
	// registers but 812 stays active.
	bool wasActive;
	if (request.FindBool("active", &wasActive) == B_OK && wasActive
		&& fActive < 0)
		SetActive(record.team);
}


void
RosterService::HandleRegisterServed(RosterClient& client,
	const BMessage& request, BMessage* reply)
{
	int32 team;
	const char* signature;
	// The prefix is compared over its 12 characters in either case, so "Application/x-foo" passes
	// and "text/plain" is refused.
	if (request.FindInt32("team", &team) != B_OK || team < kFirstServedTeam
		|| request.FindString("signature", &signature) != B_OK
		|| strncasecmp(signature, "application/", 12) != 0
		|| strlen(signature) >= B_MIME_TYPE_LENGTH) {
		SetError(reply, B_BAD_VALUE);
		return;
	}
	if (fApps.Find(team) != nullptr) {
		SetError(reply, B_NAME_IN_USE);
		return;
	}

	// Served by the process at the other end, as the kernel says, so only
	// that process can take this team's socket (PeerCheck); no program
	// file stands behind the team, so it runs any number of times.
	AppRecord record;
	record.team = team;
	record.serving = client.peer;
	record.thread = -1;
	record.flags = B_MULTIPLE_LAUNCH;
	record.signature = signature;
	fApps.Add(record);
	client.served.insert(team);
}


void
RosterService::HandleUnregisterServed(RosterClient& client,
	const BMessage& request, BMessage* reply)
{
	int32 team;
	if (request.FindInt32("team", &team) != B_OK) {
		SetError(reply, B_BAD_VALUE);
		return;
	}
	// Nothing erased means that this connection did not register the team, so one client cannot
	// unregister a team served by another.
	if (client.served.erase(team) == 0) {
		SetError(reply, B_BAD_TEAM_ID);
		return;
	}
	AppGone(team);
}


void
RosterService::HandleActivate(const BMessage& request, BMessage* reply)
{
	int32 team;
	if (request.FindInt32("team", &team) != B_OK)
		SetError(reply, B_BAD_VALUE);
	else if (fApps.Find(team) == nullptr)
		SetError(reply, B_BAD_TEAM_ID);
	else
		SetActive(team);
}


void
RosterService::HandleAppInfo(const BMessage& request, BMessage* reply)
{
	int32 team;
	const char* signature;
	const AppRecord* record = nullptr;
	// A team id takes precedence: when it is given but unknown, the request fails without trying
	// the signature.
	if (request.FindInt32("team", &team) == B_OK) {
		record = fApps.Find(team);
		if (record == nullptr) {
			SetError(reply, B_BAD_TEAM_ID);
			return;
		}
	} else if (request.FindString("signature", &signature) == B_OK) {
		record = fApps.FindSignature(signature);
		if (record == nullptr) {
			SetError(reply, B_NAME_NOT_FOUND);
			return;
		}
	} else {
		SetError(reply, B_BAD_VALUE);
		return;
	}
	AddAppInfo(reply, *record);
}


void
RosterService::HandleAppList(const BMessage& request, BMessage* reply)
{
	const char* signature = nullptr;
	request.FindString("signature", &signature);
	// Without a signature every team is listed. A signature that matches none gives a reply with
	// no "team" in it, not an error.
	for (const AppRecord& record : fApps.All()) {
		if (signature == nullptr
			|| strcasecmp(record.signature.c_str(), signature) == 0)
			reply->AddInt32("team", record.team);
	}
}


// Looks the record up in the list, so a new application must be added before this is called. A
// team that is not found is published as none active.
void
RosterService::SetActive(team_id team)
{
	fActive = team;
	fPage.Publish(fApps.Find(team));
}


void
RosterService::AppGone(team_id team)
{
	const AppRecord* record = fApps.Find(team);
	if (record == nullptr)
		return;
	// Read before Remove, after which the record pointer can no longer be relied on.
	bool servedItself = record->ServesItself();
	fApps.Remove(team);
	if (fActive == team)
		SetActive(-1);
	// Only the end of a self-serving application moves the idle time. If the last one goes at 10 s
	// and a served team at 12 s, fIdleSince stays at 10 s.
	if (servedItself && IsIdle())
		fIdleSince = system_time();
}

}	// namespace kits
