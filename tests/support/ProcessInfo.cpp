/*
 * Reads the files under /proc afresh on each call and keeps nothing between calls. ThreadsOf lists
 * the task folder, and ThreadNamed and ProcessProcessorTime build on that list; IsProcessAlive and
 * ThreadState share StateOf. A process or thread can end between two reads, so callers must expect
 * 0, -1 or an empty list at any time.
 */
#include "ProcessInfo.h"

#include <cstdlib>
#include <fstream>

#include <dirent.h>

#include "TestEnvironment.h"

#if defined(__SANITIZE_ADDRESS__)
const long kMemoryGrowthBoundKiB = 4096;
#else
const long kMemoryGrowthBoundKiB = 2048;
#endif

namespace {

std::string
TaskFolder(pid_t pid, pid_t thread)
{
	return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread);
}


// The state letter of a stat file: the field after the name in parentheses.
char
StateOf(const std::string& statPath)
{
	std::string stat = ReadWholeFile(statPath);
	// The name may itself hold parentheses, so the last one counts: in "7 (a) b) S 1" the state is
	// S, two places after it.
	size_t close = stat.rfind(')');
	if (close == std::string::npos || close + 2 >= stat.size())
		return 0;
	return stat[close + 2];
}

} // namespace


bool
IsProcessAlive(pid_t pid)
{
	if (pid <= 0)
		return false;
	char state = StateOf("/proc/" + std::to_string(pid) + "/stat");
	return state != 0 && state != 'Z' && state != 'X';
}


std::vector<ThreadInfo>
ThreadsOf(pid_t pid)
{
	std::vector<ThreadInfo> threads;
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* folder = opendir(tasks.c_str());
	if (folder == nullptr)
		return threads;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string name = ReadWholeFile(tasks + "/" + entry->d_name + "/comm");
		// The kernel ends comm with a newline and cuts a thread's name to 15 characters, so
		// ThreadNamed finds a longer name only in its cut form.
		if (!name.empty() && name.back() == '\n')
			name.pop_back();
		threads.push_back({(pid_t)atoi(entry->d_name), name});
	}
	closedir(folder);
	return threads;
}


pid_t
ThreadNamed(pid_t pid, const std::string& name)
{
	for (const ThreadInfo& thread : ThreadsOf(pid)) {
		if (thread.name == name)
			return thread.id;
	}
	return -1;
}


int64
ProcessorTime(pid_t pid, pid_t thread)
{
	std::ifstream in(TaskFolder(pid, thread) + "/schedstat");
	long long time = -1;
	if (!(in >> time))
		return -1;
	return time;
}


int64
ProcessProcessorTime(pid_t pid)
{
	std::vector<ThreadInfo> threads = ThreadsOf(pid);
	if (threads.empty())
		return -1;
	int64 total = 0;
	for (const ThreadInfo& thread : threads) {
		int64 time = ProcessorTime(pid, thread.id);
		// A thread that ended after the listing gives -1, which must not lower the sum.
		if (time > 0)
			total += time;
	}
	return total;
}


char
ThreadState(pid_t pid, pid_t thread)
{
	return StateOf(TaskFolder(pid, thread) + "/stat");
}


long
ResidentKiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		// In "VmRSS:  5120 kB" strtol skips the blanks and stops at the unit, giving 5120.
		if (line.compare(0, 6, "VmRSS:") == 0)
			return strtol(line.c_str() + 6, nullptr, 10);
	}
	return -1;
}


void
KeepQuarantineSmall()
{
#if defined(__SANITIZE_ADDRESS__)
	const char* options = getenv("ASAN_OPTIONS");
	// Appended because the sanitizer lets a later option override an earlier one; the other
	// options already set stay in force.
	std::string small = std::string(options != nullptr ? options : "")
		+ ":quarantine_size_mb=1:thread_local_quarantine_size_kb=256";
	setenv("ASAN_OPTIONS", small.c_str(), 1);
#endif
}
