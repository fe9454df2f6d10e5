#include "ServicePrograms.h"

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

// The service folder of an installation relative to its programs' folder;
// the build sets it from the install rules (cmake/KitsInstall.cmake).
#ifndef KITS_SERVICE_FOLDER_FROM_PROGRAMS
#define KITS_SERVICE_FOLDER_FROM_PROGRAMS "../libexec/kits"
#endif

namespace kits {

namespace {

// The running program's folder, with its "/" at the end.
status_t
ProgramFolder(std::string* folder)
{
	std::vector<char> buffer(PATH_MAX + 1);
	ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
	if (length <= 0)
		return errno_to_status(errno);
	std::string program(buffer.data(), (size_t)length);
	size_t slash = program.rfind('/');
	if (slash == std::string::npos)
		return B_ENTRY_NOT_FOUND;
	*folder = program.substr(0, slash + 1);
	return B_OK;
}


bool
IsExecutableFile(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
		&& access(path.c_str(), X_OK) == 0;
}

}	// namespace


status_t
service_program_folders(std::vector<std::string>* folders)
{
	std::string programFolder;
	status_t status = ProgramFolder(&programFolder);
	if (status != B_OK)
		return status;
	folders->clear();
	folders->push_back(programFolder);
	folders->push_back(programFolder + KITS_SERVICE_FOLDER_FROM_PROGRAMS "/");
	return B_OK;
}


status_t
find_service_program(const char* name, std::string* path)
{
	std::vector<std::string> folders;
	status_t status = service_program_folders(&folders);
	if (status != B_OK)
		return status;
	for (const std::string& folder : folders) {
		std::string candidate = folder + name;
		if (IsExecutableFile(candidate)) {
			*path = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

}	// namespace kits
