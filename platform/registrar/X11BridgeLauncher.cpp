/*
 * Spawns the bridge with a fresh signal state and later sees it to its end. IsWanted decides from
 * the environment alone; Launch keeps the child's pid and, where possible, a pidfd. AwaitEnd waits
 * on the pidfd, which allows a timeout, and reaps by pid; it does nothing when no bridge was
 * launched.
 */
#include "X11BridgeLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ServicePrograms.h"

extern char** environ;

namespace kits {

namespace {

const char* const kBridgeProgramName = "x11bridge";


// The descriptor becomes readable when the process ends, so poll can wait for that with a time
// limit, which waitpid cannot. Gives -1 on failure.
int
OpenProcess(pid_t pid)
{
	return (int)syscall(SYS_pidfd_open, pid, 0);
}


int
SignalProcess(int process, int signal)
{
	return (int)syscall(SYS_pidfd_send_signal, process, signal, NULL, 0);
}


bool
IsSetTo(const char* variable, const char* value)
{
	const char* set = getenv(variable);
	return set != NULL && strcmp(set, value) == 0;
}

}	// namespace


X11BridgeLauncher::~X11BridgeLauncher()
{
	if (fProcess >= 0)
		close(fProcess);
}


bool
X11BridgeLauncher::IsWanted()
{
	// An unset variable equals nothing, so leaving KITS_X11_BRIDGE out does not turn the bridge
	// off.
	if (IsSetTo("KITS_X11_BRIDGE", "0") || IsSetTo("KITS_DISPLAY", "offscreen"))
		return false;
	const char* display = getenv("DISPLAY");
	return display != NULL && display[0] != '\0';
}


status_t
X11BridgeLauncher::Launch()
{
	std::string path;
	status_t status = find_service_program(kBridgeProgramName, &path);
	if (status != B_OK) {
		fprintf(stderr, "registrar: no %s where the platform's services are, "
			"so X programs are not bridged\n", kBridgeProgramName);
		return status;
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
		O_RDONLY, 0);
	// The registrar blocks and ignores signals for its own handling; the
	// bridge starts with none blocked and the usual dispositions.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	sigset_t defaults;
	sigemptyset(&defaults);
	// Ignored signals stay ignored across exec; without the reset, the SIGTERM of AwaitEnd could
	// pass the bridge by.
	for (int signal : { SIGTERM, SIGINT, SIGPIPE, SIGHUP })
		sigaddset(&defaults, signal);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes,
		POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	char* argv[] = { const_cast<char*>(kBridgeProgramName), nullptr };
	pid_t child;
	int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv,
		environ);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawn returns the error number itself and does not report through errno.
	if (error != 0) {
		fprintf(stderr, "registrar: cannot start %s: %s\n", path.c_str(),
			strerror(error));
		return errno_to_status(error);
	}
	// Not reaped before AwaitEnd, so the pid names the bridge until then.
	fPid = child;
	// Failing to get a pidfd does not fail the launch: fProcess is then negative and AwaitEnd
	// falls back to the pid.
	fProcess = OpenProcess(child);
	return B_OK;
}


void
X11BridgeLauncher::AwaitEnd(bigtime_t timeout)
{
	if (fPid < 0)
		return;
	if (fProcess >= 0) {
		pollfd ended = { fProcess, POLLIN, 0 };
		// The timeout is in microseconds and poll takes milliseconds: 1500000 becomes 1500. A
		// result of 0 means the time ran out.
		if (poll(&ended, 1, (int)(timeout / 1000)) == 0)
			SignalProcess(fProcess, SIGTERM);
	} else {
		// Without a pidfd there is no timed wait, so the bridge is told to end at once.
		kill(fPid, SIGTERM);
	}
	while (waitpid(fPid, NULL, 0) < 0 && errno == EINTR) {
	}
	// Once reaped, the pid may come to name another process; a second call must not signal or
	// await it.
	fPid = -1;
}

}	// namespace kits
