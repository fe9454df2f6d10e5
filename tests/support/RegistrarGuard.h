// The registrar of a test's private session, found through the files it
// keeps in the platform's runtime folder: its pid and its socket, and the
// sockets of the teams. The registrar that the session's applications start
// lives in a process group of its own, so a test stops it by the pid it
// published, with a RegistrarGuard.
#ifndef REGISTRAR_GUARD_H
#define REGISTRAR_GUARD_H

#include <string>

#include <sys/types.h>

class TestEnvironment;

// The platform's runtime folder under a test environment.
std::string KitsRuntimeDir(const TestEnvironment& environment);
// The socket of a team, and the registrar's, in that folder.
std::string TeamSocketPath(const TestEnvironment& environment, pid_t team);
std::string RegistrarSocketPath(const TestEnvironment& environment);

// The registrar's pid from its pid file; -1 when there is none.
pid_t RegistrarPid(const TestEnvironment& environment);

// Stops the registrar whose pid file is in the platform's runtime folder
// given, if one runs: SIGTERM, SIGKILL when it does not end at once.
void StopRegistrar(const std::string& kitsRuntimeDir);

// Stops the environment's registrar, if one runs, when it goes out of
// scope (and on Stop).
class RegistrarGuard {
public:
	explicit RegistrarGuard(const TestEnvironment& environment)
		: fEnvironment(environment) {}
	~RegistrarGuard() { Stop(); }

	RegistrarGuard(const RegistrarGuard&) = delete;
	RegistrarGuard& operator=(const RegistrarGuard&) = delete;

	void Stop();

private:
	const TestEnvironment& fEnvironment;
};

#endif // REGISTRAR_GUARD_H
