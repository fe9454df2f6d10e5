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
	// page. A second instance of a single-launch program activates the
	// running one and ends this process at once with status 0. An error
	// leaves the application working within its own team.
	status_t Begin(const char* signature);
	// Called by the BApplication destructor: unregisters and stops the
	// transport.
	void End();

private:
	SessionLink() = default;

	// Connects (starting a registrar when none answers) and registers.
	// B_ALREADY_RUNNING when a single-launch instance runs already.
	status_t Register(bool wasActive);
	status_t ConnectOrLaunch();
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
	std::thread fWatcher;
	int fWake = -1;
	bool fBegun = false;
};

}	// namespace kits

#endif // _KITS_SESSION_LINK_H
