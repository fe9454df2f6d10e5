// This team's link to the session: its registration with the registrar
// (found, or started when none answers), kept over one connection for the
// team's life and renewed with a new registrar when the old one goes; the
// shared roster page; and the team's own socket.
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

	// As AppSession::Begin and End.
	status_t Begin(const char* signature);
	void End();
	const char* Signature() const { return fSignature.c_str(); }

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
