// The link of this team's application to the rest of the session: the
// registrar, the shared roster page and the team's socket.
#ifndef _KITS_APP_SESSION_H
#define _KITS_APP_SESSION_H

#include <Roster.h>

namespace kits {

class AppSession {
public:
	// Called by the BApplication constructor before anything else. Reads the
	// program's launch flags from its resources, registers the signature with
	// the registrar (starting one when none answers), maps the shared roster
	// page and starts the transport. A second instance of a single-launch
	// program activates the running one and ends this process at once with
	// status 0. An error leaves the application working within its own team.
	static status_t Begin(const char* signature);

	// Called by the BApplication destructor: unregisters and stops the
	// transport.
	static void End();

	// The registered signature ("" before Begin).
	static const char* Signature();
};

}	// namespace kits

#endif // _KITS_APP_SESSION_H
