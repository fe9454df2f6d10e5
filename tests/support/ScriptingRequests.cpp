/*
 * Builds scripting messages, sends them through SendAndWait and turns the replies into plain
 * values. The Script forms, like the CountWindows ones, differ in how the BMessenger is made: from
 * a signature or from a team. Sending is over once a reply comes, so effects that may follow
 * later, such as activation or the end of a process, are waited for separately.
 */
#include "ScriptingRequests.h"

#include <Roster.h>

#include "ChildProcess.h"
#include "Transport.h"

namespace {

// In microseconds. It bounds delivery and reply separately, so one request can take up to about
// ten seconds.
const bigtime_t kScriptTimeout = 5000000;


status_t
SendAndWait(const BMessenger& target, BMessage& request, BMessage* reply)
{
	return target.SendMessage(&request, reply, kScriptTimeout, kScriptTimeout);
}

}	// namespace


status_t
Script(const char* signature, BMessage& request, BMessage* reply)
{
	return SendAndWait(BMessenger(signature), request, reply);
}


status_t
Script(team_id team, BMessage& request, BMessage* reply)
{
	return SendAndWait(BMessenger(NULL, team), request, reply);
}


int32
CountWindows(const BMessenger& target)
{
	BMessage request(B_COUNT_PROPERTIES);
	request.AddSpecifier("Window");
	BMessage reply;
	int32 count = -1;
	if (SendAndWait(target, request, &reply) != B_OK
		|| reply.FindInt32("result", &count) != B_OK)
		return -1;
	return count;
}


int32
CountWindows(const char* signature)
{
	return CountWindows(BMessenger(signature));
}


int32
CountWindows(team_id team)
{
	return CountWindows(BMessenger(NULL, team));
}


BMessage
WindowRequest(uint32 what, const char* property, int32 index)
{
	BMessage request(what);
	// Specifiers are resolved from the last added to the first, so the window has to be added
	// after its property.
	if (property != nullptr)
		request.AddSpecifier(property);
	request.AddSpecifier("Window", index);
	return request;
}


std::vector<std::string>
Suites(const BMessage& reply)
{
	std::vector<std::string> suites;
	const char* suite;
	for (int32 i = 0; reply.FindString("suites", i, &suite) == B_OK; i++)
		suites.push_back(suite);
	return suites;
}


bool
IsActive(team_id team)
{
	app_info active;
	return be_roster->GetActiveAppInfo(&active) == B_OK && active.team == team;
}


bool
ActivateFirstWindow(const char* signature, team_id team)
{
	BMessage request = WindowRequest(B_SET_PROPERTY, "Active", 0);
	request.AddBool("data", true);
	BMessage reply;
	if (Script(signature, request, &reply) != B_OK)
		return false;
	// The reply shows only that the request was answered; the roster tells when the team has
	// become active.
	return WaitUntil([&] { return IsActive(team); }, 10.0);
}


bool
WaitForTeam(team_id team, double seconds)
{
	return WaitUntil([&] { return kits::Transport::Probe(team, NULL) == B_OK; },
		seconds);
}


void
CloseWindowAndWait(ChildProcess& process, double seconds)
{
	BMessage close = WindowRequest(B_QUIT_REQUESTED, nullptr, 0);
	BMessage reply;
	// The result is ignored: the application may end before it replies, and what counts is that
	// the process ends.
	Script(process.Pid(), close, &reply);
	if (!process.Wait(seconds).has_value())
		process.Stop();
}
