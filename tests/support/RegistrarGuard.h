// Helpers of the tests that run applications in other processes: starting
// the peer program, waiting until a team answers, and stopping the
// registrar that the peers started (it lives in a session of its own, so
// the test stops it by the pid it published).
#ifndef PEER_TEST_SUPPORT_H
#define PEER_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

// The platform's runtime folder under a test environment.
std::string KitsRuntimeDir(const TestEnvironment& environment);

// Starts build/bin/<program> with the arguments in the environment's
// private folders; standard output and error go to files in its root.
std::unique_ptr<ChildProcess> StartProgram(const TestEnvironment& environment,
	const std::string& program, const std::vector<std::string>& arguments);

// True once the team's socket accepts a connection and says hello (within
// seconds). The calling process must have applied the environment.
bool WaitForTeam(pid_t team, double seconds = 10.0);

// The registrar's pid from its pid file; -1 when there is none.
pid_t RegistrarPid(const TestEnvironment& environment);
// The process exists and has not ended (a zombie counts as ended).
bool IsProcessAlive(pid_t pid);

// Stops the environment's registrar, if one runs, when it goes out of
// scope (and on Stop).
class RegistrarGuard {
public:
	explicit RegistrarGuard(const TestEnvironment& environment)
		: fEnvironment(environment) {}
	~RegistrarGuard() { Stop(); }

	void Stop();

private:
	const TestEnvironment& fEnvironment;
};

#endif // PEER_TEST_SUPPORT_H
