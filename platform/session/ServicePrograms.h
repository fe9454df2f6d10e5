// Where the platform finds its service programs (the registrar, and the
// programs it starts in turn), by a name that the platform fixes itself:
//
//	1. beside the running program: a build, where every program stands in
//	   one folder, and the services themselves, which find each other;
//	2. the service folder of an installation, fixed relative to the running
//	   program: PREFIX/bin/tobrel finds PREFIX/libexec/kits/registrar.
//
// Never from PATH or the environment, so nothing outside the installation
// decides what the platform runs.
#ifndef _KITS_SERVICE_PROGRAMS_H
#define _KITS_SERVICE_PROGRAMS_H

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace kits {

// The folders searched, in order, each ending in "/".
status_t service_program_folders(std::vector<std::string>* folders);

// The first executable regular file of that name in those folders;
// B_ENTRY_NOT_FOUND when there is none.
status_t find_service_program(const char* name, std::string* path);

}	// namespace kits

#endif // _KITS_SERVICE_PROGRAMS_H
