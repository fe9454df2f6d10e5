/*
 * Forks and executes a command in a process group of its own, and turns waitpid polling into waits
 * with a time bound. Wait is the one place that reaps the child; it stores the status in fStatus,
 * and once that is set Signal and Stop send nothing, since the system may have given the pid to
 * another process. The starters build an argument list and output paths for ChildProcess;
 * RunCommand also waits and reads the output back.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestEnvironment.h"

namespace {

std::vector<char*>
PointersOf(const std::vector<std::string>& strings)
{
	// The pointers borrow the strings' memory, so the strings must outlive the result; execve
	// stops at the final null.
	std::vector<char*> result;
	for (const std::string& s : strings)
		result.push_back(const_cast<char*>(s.c_str()));
	result.push_back(nullptr);
	return result;
}

void
RedirectOrDie(const std::string& path, int fd)
{
	if (path.empty())
		return;
	// The file's own descriptor closes on exec, while the copy dup2 makes stays open for the
	// program.
	int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (file < 0 || dup2(file, fd) < 0)
		_exit(126);
}

}	// namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment, const std::string& stdoutPath,
	const std::string& stderrPath)
{
	// Built before the fork: in the child of a process with threads, allocating memory could block
	// on a lock another thread held.
	std::vector<char*> args = PointersOf(argv);
	std::vector<char*> env = PointersOf(environment);
	fPid = fork();
	if (fPid < 0)
		throw std::runtime_error("fork failed");
	if (fPid == 0) {
		// Parent and child both set the group, so it is in place whichever runs first; the group
		// kills rely on it.
		setpgid(0, 0);
		RedirectOrDie(stdoutPath, STDOUT_FILENO);
		RedirectOrDie(stderrPath, STDERR_FILENO);
		execve(args[0], args.data(), env.data());
		// Reached only when execve fails; _exit skips the exit handlers and buffered output copied
		// from the parent.
		_exit(127);
	}
	setpgid(fPid, fPid);
}

ChildProcess::~ChildProcess()
{
	if (!fStatus.has_value())
		Stop(1.0);
}

bool
ChildProcess::Running()
{
	return !Wait(0).has_value();
}

std::optional<int>
ChildProcess::Wait(double seconds)
{
	if (fStatus.has_value())
		return fStatus;
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	while (true) {
		int status = 0;
		pid_t result = waitpid(fPid, &status, WNOHANG);
		if (result == fPid) {
			fStatus = status;
			// Whatever it started in its group goes with it.
			kill(-fPid, SIGKILL);
			return fStatus;
		}
		if (result < 0 && errno != EINTR) {
			// The status cannot be had any more. WIFEXITED(-1) is false, so RunCommand does not
			// take this for a normal exit.
			fStatus = -1;
			return fStatus;
		}
		// Checked after waitpid, so Wait(0) still polls once, as Running needs.
		if (std::chrono::steady_clock::now() >= deadline)
			return std::nullopt;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
}

void
ChildProcess::Signal(int signal)
{
	if (!fStatus.has_value())
		kill(fPid, signal);
}

int
ChildProcess::Stop(double graceSeconds)
{
	if (!fStatus.has_value()) {
		kill(fPid, SIGTERM);
		if (!Wait(graceSeconds).has_value()) {
			kill(-fPid, SIGKILL);
			kill(fPid, SIGKILL);
			Wait(10.0);
		}
	}
	return fStatus.value_or(-1);
}

namespace {

std::unique_ptr<ChildProcess>
StartWithOutputFiles(const TestEnvironment& environment,
	const std::string& program, std::vector<std::string> argv,
	const std::vector<std::string>& variables)
{
	static int count = 0;
	std::string base = environment.Root() + "/" + program + "-"
		+ std::to_string(++count);
	return std::make_unique<ChildProcess>(argv, variables, base + ".out",
		base + ".err");
}

}	// namespace


std::unique_ptr<ChildProcess>
StartProgram(const TestEnvironment& environment, const std::string& program,
	const std::vector<std::string>& arguments)
{
	return StartWithOutputFiles(environment, program,
		ProgramCommand(program, arguments), environment.ChildEnvironment());
}


std::unique_ptr<ChildProcess>
StartOffscreenProgram(const TestEnvironment& environment,
	const std::string& program, const std::vector<std::string>& arguments,
	const std::vector<std::string>& launcher)
{
	// With a launcher, Pid is the launcher's, and is the program's too only if the launcher
	// executes it in place.
	std::vector<std::string> argv = launcher;
	for (const std::string& word : ProgramCommand(program, arguments))
		argv.push_back(word);
	return StartWithOutputFiles(environment, program, argv,
		environment.OffscreenChildEnvironment());
}


CommandResult
RunCommand(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment, double seconds)
{
	TestEnvironment scratch;
	std::string outPath = scratch.Root() + "/out";
	std::string errPath = scratch.Root() + "/err";
	CommandResult result;
	{
		ChildProcess child(argv, environment, outPath, errPath);
		std::optional<int> status = child.Wait(seconds);
		if (!status.has_value()) {
			result.timedOut = true;
			child.Stop(0.5);
		} else if (WIFEXITED(*status)) {
			result.status = WEXITSTATUS(*status);
		}
	}
	// Read after the child's scope has ended it, and while scratch still exists.
	result.out = ReadWholeFile(outPath);
	result.err = ReadWholeFile(errPath);
	return result;
}


CommandResult
RunHey(const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment, double seconds)
{
	return RunCommand(ProgramCommand("hey", arguments), environment, seconds);
}
