// Starts the registrar when none answers: the program "registrar" where the
// platform finds its services (ServicePrograms.h: beside the running
// program, else in an installation's service folder; never from PATH or
// the environment), with standard input and output on /dev/null. The
// registrar detaches itself into a session of its own, so it outlives the
// application that started it and serves the whole user session.
#ifndef _KITS_REGISTRAR_LAUNCHER_H
#define _KITS_REGISTRAR_LAUNCHER_H

#include <string>

#include <SupportDefs.h>

namespace kits {

class RegistrarLauncher {
public:
	// B_ENTRY_NOT_FOUND when there is no registrar where services are
	// found.
	static status_t Launch();

	// The registrar's path, where services are found.
	static status_t ProgramPath(std::string* path);
};

}	// namespace kits

#endif // _KITS_REGISTRAR_LAUNCHER_H
