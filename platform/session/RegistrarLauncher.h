// Starts the registrar when none answers: the program "registrar" where the
// platform finds its services (ServicePrograms.h: beside the running
// program, else in an installation's service folder; never from PATH or
// the environment), with standard input and output on /dev/null. The
// registrar detaches itself into a session of its own, so it outlives the
// application that started it and serves the whole user session.
//
// Its standard error is a pipe that the starter reads: a registrar that
// cannot start says why there and ends; one that serves lets go of it. So
// Launch returns once the registrar serves, has ended, or kStartTimeout has
// passed, with what it said.
#ifndef _KITS_REGISTRAR_LAUNCHER_H
#define _KITS_REGISTRAR_LAUNCHER_H

#include <string>

#include <SupportDefs.h>

namespace kits {

class RegistrarLauncher {
public:
	// B_ENTRY_NOT_FOUND when there is no registrar where services are
	// found; else B_OK, with said holding the first line the registrar
	// wrote ("registrar: cannot start: ..."; empty when it said nothing:
	// it serves, or it has left the session to another registrar).
	static status_t Launch(std::string* said);

	// The registrar's path, where services are found.
	static status_t ProgramPath(std::string* path);

	static const bigtime_t kStartTimeout = 3000000;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_LAUNCHER_H
