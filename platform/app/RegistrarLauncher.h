// Starts the registrar when none answers: the program "registrar" from the
// folder of the running program (never from PATH or the environment), with
// standard input and output on /dev/null. The registrar detaches itself
// into a session of its own, so it outlives the application that started it
// and serves the whole user session.
#ifndef _KITS_REGISTRAR_LAUNCHER_H
#define _KITS_REGISTRAR_LAUNCHER_H

#include <string>

#include <SupportDefs.h>

namespace kits {

class RegistrarLauncher {
public:
	// B_ENTRY_NOT_FOUND when there is no registrar next to this program.
	static status_t Launch();

	// The registrar's path next to the running program.
	static status_t ProgramPath(std::string* path);
};

}	// namespace kits

#endif // _KITS_REGISTRAR_LAUNCHER_H
