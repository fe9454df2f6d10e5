// A real child process for end-to-end tests: started with its own argument
// list and environment in a process group of its own, waited for with a time
// bound, and stopped (with everything it started in its group) when the
// object goes, so no test leaves a process behind.
#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "WaitUntil.h"

class TestEnvironment;

class ChildProcess {
public:
	// Starts argv[0] (a path) with the given environment. Standard output
	// and standard error go to the given files when not empty, else they
	// are inherited.
	ChildProcess(const std::vector<std::string>& argv,
		const std::vector<std::string>& environment,
		const std::string& stdoutPath = "", const std::string& stderrPath = "");
	~ChildProcess();

	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	pid_t Pid() const { return fPid; }
	bool Running();

	// The wait status (as waitpid gives it) once the process has ended
	// within the time, else nothing.
	std::optional<int> Wait(double seconds);

	// Sends a signal to the process alone.
	void Signal(int signal);

	// SIGTERM, then SIGKILL to the whole group after the grace time; returns
	// the wait status.
	int Stop(double graceSeconds = 2.0);

private:
	pid_t fPid = -1;
	std::optional<int> fStatus;
};

// Starts build/bin/<program> with the arguments in the environment's
// private folders; standard output and error go to files in its root.
std::unique_ptr<ChildProcess> StartProgram(const TestEnvironment& environment,
	const std::string& program, const std::vector<std::string>& arguments);
// The same without a display; a launcher, when given, goes in front of the
// program (a command that sets something up and executes it).
std::unique_ptr<ChildProcess> StartOffscreenProgram(
	const TestEnvironment& environment, const std::string& program,
	const std::vector<std::string>& arguments = {},
	const std::vector<std::string>& launcher = {});

struct CommandResult {
	int status = -1;		// exit status, or -1 when it did not end normally
	bool timedOut = false;
	std::string out;
	std::string err;
};

// Runs a command to its end (killed after the time bound) and collects its
// output.
CommandResult RunCommand(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment, double seconds = 10.0);

// Runs build/bin/hey with the arguments.
CommandResult RunHey(const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, double seconds = 10.0);

#endif // CHILD_PROCESS_H
