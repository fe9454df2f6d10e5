/*
 * Finds the registrar's program, spawns it with its standard streams on /dev/null and waits for
 * that first process to end. B_OK does not mean the registrar listens yet, so SessionLink polls
 * for its socket afterwards.
 */
#include "RegistrarLauncher.h"

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RegistrarProtocol.h"
#include "ServicePrograms.h"

extern char** environ;

namespace kits {

status_t
RegistrarLauncher::ProgramPath(std::string* path)
{
	return find_service_program(kRegistrarProgramName, path);
}


status_t
RegistrarLauncher::Launch()
{
	std::string path;
	status_t status = ProgramPath(&path);
	if (status != B_OK)
		return status;

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
		O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
		O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
		O_WRONLY, 0);

	char* argv[] = { const_cast<char*>(kRegistrarProgramName), nullptr };
	pid_t child;
	int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv,
		environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawn returns the error number itself, so errno is not read here.
	if (error != 0)
		return errno_to_status(error);

	// The registrar's first process only detaches the real one and ends.
	while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
	}
	// The wait has reaped the child, so no zombie stays; its exit status is not looked at.
	return B_OK;
}

}	// namespace kits

