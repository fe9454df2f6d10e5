/*
 * Finds what a test case's session has left running or lying about, by scanning /proc and walking
 * the runtime folder. Both scans start afresh from the environment's runtime path and keep no
 * state between calls. NothingLeftBehind repeats them until both come back empty or the time is
 * up, then kills the processes of the last scan and names them and the files in the failure.
 */
#include "SessionLeftovers.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "ProcessInfo.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

namespace {

bool
StartedIn(pid_t pid, const std::string& entry)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/environ",
		std::ios::binary);
	std::string environment((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	// Entries are separated by zero bytes and compared whole, so a folder whose path merely begins
	// with the wanted one does not match. For "A=1\0B=2\0" start goes 0, 4, 8, and the loop ends
	// at the size, 8. An environ that cannot be read leaves the string empty, hence false.
	size_t start = 0;
	while (start < environment.size()) {
		size_t end = environment.find('\0', start);
		if (end == std::string::npos)
			end = environment.size();
		if (environment.compare(start, end - start, entry) == 0)
			return true;
		start = end + 1;
	}
	return false;
}


std::string
Describe(const std::vector<pid_t>& processes,
	const std::vector<std::string>& files)
{
	std::string text;
	for (pid_t pid : processes) {
		std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
		std::string name;
		std::getline(in, name);
		text += " process " + std::to_string(pid) + " (" + name + ")";
	}
	for (const std::string& file : files)
		text += " file " + file;
	return text;
}

}	// namespace


std::vector<pid_t>
SessionProcesses(const TestEnvironment& environment)
{
	std::string entry = "XDG_RUNTIME_DIR=" + environment.RuntimeDir();
	std::vector<pid_t> found;
	std::error_code error;
	for (auto it = std::filesystem::directory_iterator("/proc", error);
			it != std::filesystem::directory_iterator(); it.increment(error)) {
		std::string name = it->path().filename();
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		pid_t pid = (pid_t)std::stol(name);
		// The calling process is left out, since NothingLeftBehind kills what is found here.
		if (pid != getpid() && IsProcessAlive(pid) && StartedIn(pid, entry))
			found.push_back(pid);
	}
	return found;
}


std::vector<std::string>
StrayRuntimeFiles(const TestEnvironment& environment,
	const std::vector<std::string>& alsoAllowed)
{
	// The walk reports folders as entries too, so "kits" needs its own place; allowing it does not
	// allow what it holds.
	std::vector<std::string> allowed = { "kits", "kits/registrar.lock" };
	allowed.insert(allowed.end(), alsoAllowed.begin(), alsoAllowed.end());
	std::filesystem::path root = environment.RuntimeDir();
	std::vector<std::string> stray;
	std::error_code error;
	for (auto it = std::filesystem::recursive_directory_iterator(root, error);
			it != std::filesystem::recursive_directory_iterator();
			it.increment(error)) {
		std::string relative = it->path().lexically_relative(root);
		if (std::find(allowed.begin(), allowed.end(), relative) == allowed.end())
			stray.push_back(relative);
	}
	return stray;
}


::testing::AssertionResult
NothingLeftBehind(const TestEnvironment& environment, double seconds,
	const std::vector<std::string>& alsoAllowed)
{
	std::vector<pid_t> processes;
	std::vector<std::string> files;
	bool clean = WaitUntil([&] {
		// Assigned anew at each poll, so after a timeout both lists hold the last poll's findings.
		processes = SessionProcesses(environment);
		files = StrayRuntimeFiles(environment, alsoAllowed);
		return processes.empty() && files.empty();
	}, seconds, 0.05);
	if (clean)
		return ::testing::AssertionSuccess();
	for (pid_t pid : processes)
		kill(pid, SIGKILL);
	return ::testing::AssertionFailure() << "left behind:"
		<< Describe(processes, files);
}
