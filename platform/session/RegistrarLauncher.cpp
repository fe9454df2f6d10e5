/*
 * Starts the registrar program and collects the first line it writes on standard error. Launch
 * hands the child a pipe as that stream, reaps the process it spawned, then reads until the pipe
 * closes, enough has come or kStartTimeout passes. B_OK therefore means that the program was
 * spawned, not that it serves; what it complained of, if anything, is in said.
 */
#include "RegistrarLauncher.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <OS.h>

#include "RegistrarProtocol.h"
#include "ServicePrograms.h"

extern char** environ;

namespace kits {

namespace {

// More than any line the registrar writes.
const size_t kMostSaid = 1024;


// Reads from the pipe until its writers have all closed it or the deadline
// passes.
std::string
ReadUntilClosed(int fd, bigtime_t deadline)
{
	std::string text;
	char buffer[256];
	// The size is checked before each read, so the text can pass the limit by up to 255 bytes:
	// 1023 and a full buffer make 1279.
	while (text.size() < kMostSaid) {
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			break;
		pollfd entry = { fd, POLLIN, 0 };
		// Rounded up to whole milliseconds: 400 microseconds left give 1, where 0 would make poll
		// return at once and end the wait early.
		int ready = poll(&entry, 1, (int)((left + 999) / 1000));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			break;
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		text.append(buffer, (size_t)got);
	}
	size_t end = text.find('\n');
	return end == std::string::npos ? text : text.substr(0, end);
}

}	// namespace


status_t
RegistrarLauncher::ProgramPath(std::string* path)
{
	return find_service_program(kRegistrarProgramName, path);
}


status_t
RegistrarLauncher::Launch(std::string* said)
{
	said->clear();
	std::string path;
	status_t status = ProgramPath(&path);
	if (status != B_OK)
		return status;
	int words[2];
	if (pipe2(words, O_CLOEXEC) != 0)
		return errno_to_status(errno);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
		O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
		O_WRONLY, 0);
	// The copy made by dup2 does not close on exec, so the child keeps it while both original pipe
	// ends close.
	posix_spawn_file_actions_adddup2(&actions, words[1], STDERR_FILENO);

	char* argv[] = { const_cast<char*>(kRegistrarProgramName), nullptr };
	pid_t child;
	int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv,
		environ);
	posix_spawn_file_actions_destroy(&actions);
	// Must come before reading: while this process holds a write end, the pipe never reports its
	// end and the read would last until the deadline.
	close(words[1]);
	if (error != 0) {
		close(words[0]);
		return errno_to_status(error);
	}

	// The registrar's first process only detaches the real one and ends.
	while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
	}
	*said = ReadUntilClosed(words[0], system_time() + kStartTimeout);
	close(words[0]);
	return B_OK;
}

}	// namespace kits
