// platform/session: this team's place in the user's session. SessionLink
// (this header) is the application's side of it; RegistrarLink is one
// connection to the registrar (a framed socket speaking the registrar
// protocol, private/RegistrarProtocol.h), RegistrarLauncher starts a
// registrar when none answers, SharedRosterPage reads the registrar's page
// of the active application (private/RosterPage.h), and Roster.cpp is
// BRoster, which asks the registrar or reads the page.
//
// This team's link to the session: its registration with the registrar
// (found, or started when none answers), kept over one connection for the
// team's life and renewed with a new registrar when the old one goes; the
// shared roster page; and the team's own socket (the transport's server).
//
// The watching thread may still run while the process exits, so the one
// object is never destroyed. Begin and End run on the application's thread;
// between them only the watching thread uses the registrar link.
#ifndef _KITS_SESSION_LINK_H
#define _KITS_SESSION_LINK_H

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <OS.h>

#include "RegistrarLink.h"

namespace kits {

class SessionLink {
public:
	static SessionLink& Default();

	// Called by the BApplication constructor before anything else. Reads the
	// program's launch flags from its resources, starts the transport (its
	// hello tells the signature), registers the signature with the
	// registrar (starting one when none answers) and maps the shared roster
	// page.
	//
	// A second instance of a single-launch program activates the running
	// one and ends this process at once with status 0; one that the
	// registrar refuses later (it did not answer at first) calls
	// endThisInstance, on the watching thread.
	//
	// B_OK; B_TIMED_OUT or B_ENTRY_NOT_FOUND when the registrar does not
	// answer (the team works on its own, and registers once it does); any
	// other error when the team cannot take part in the session: the
	// runtime folder is refused, the team's socket or threads cannot be
	// made, too few descriptors are left to serve peers, or the registrar
	// cannot start. For those a line on standard error ("tobrel: ...") has
	// said why.
	status_t Begin(const char* signature,
		std::function<void()> endThisInstance);
	// Called by the BApplication destructor (and before a team that cannot
	// take part ends): unregisters and stops the transport.
	void End();

	// Writes "<program>: <text>" as one line on standard error.
	static void Say(const std::string& text);
	// Ends a team that cannot go on as an application of the session (it
	// has said why): leaves the session, so that nothing of the team stays
	// behind, and exits with the status.
	[[noreturn]] static void EndTeam(int status);

private:
	SessionLink() = default;

	// Connects (starting a registrar when none answers, up to attempts
	// times with a pause between) and registers. B_ALREADY_RUNNING when a
	// single-launch instance runs already; B_NOT_ALLOWED when the
	// registrar cannot start, with its words in said.
	status_t Register(bool wasActive, int attempts, std::string* said);
	status_t ConnectOrLaunch(int attempts, std::string* said);
	// Waits for the registrar that another has started to listen.
	status_t ConnectWhileStarting();
	// What the team needs to serve its peers, checked before it joins.
	status_t CheckDescriptors();
	status_t StartWatching();
	// Watches the registration's connection; registers again when the
	// registrar has gone.
	void Watch();
	// This team was the active application on the page mapped now.
	bool WasActive();

	std::mutex fLock;			// fBegun
	std::string fSignature;
	uint32 fFlags = 0;		// launch flags
	thread_id fThread = -1;
	RegistrarLink fLink;
	std::function<void()> fEndThisInstance;
	std::thread fWatcher;
	int fWake = -1;
	bool fBegun = false;
};

}	// namespace kits

#endif // _KITS_SESSION_LINK_H
