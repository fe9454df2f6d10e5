/*
 * Observes the watcher from outside, without hooks in its code: memory and thread state come from
 * /proc, scans from the browser's request log, and the rest from scripting messages and the hey
 * program. The log helpers work on lines already fetched, while the helpers that wait poll until a
 * condition holds or their time is up. Failed readings come back as -1 or false, so a test must
 * check for them before comparing numbers.
 */
#include "HostileBrowserSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <dirent.h>

#include <OS.h>

#if defined(__SANITIZE_ADDRESS__)
// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets the tests link to it.
const long kMemoryGrowthBoundKiB = 4096;
#else
const long kMemoryGrowthBoundKiB = 2048;
#endif

namespace {

const double kHeyTimeLimit = 20.0;


std::vector<std::string>
ListFolder(const std::string& path)
{
	std::vector<std::string> names;
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr)
		return names;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(folder);
	return names;
}

} // namespace


long
ResidentKiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		// The line reads like "VmRSS:    1234 kB": strtol skips the blanks and stops at the unit,
		// giving 1234. A process that has ended but is not yet reaped has no such line and gives
		// -1.
		if (line.compare(0, 6, "VmRSS:") == 0)
			return strtol(line.c_str() + 6, nullptr, 10);
	}
	return -1;
}


long
CounterNumber(const std::string& text)
{
	static const std::regex kCounter("([0-9]+) Wuffered Windows");
	std::smatch match;
	// The whole text must match: "12 Wuffered Windows" gives 12, but the same with anything before
	// or after it gives -1.
	if (!std::regex_match(text, match, kCounter))
		return -1;
	return strtol(match[1].str().c_str(), nullptr, 10);
}


std::vector<std::string>
FirstScan(const std::vector<std::string>& lines)
{
	const std::string count = "PCNT Window";
	auto first = std::find(lines.begin(), lines.end(), count);
	if (first == lines.end())
		return {};
	// Without a second count this is the end of the log, and an unfinished scan is returned as it
	// stands. Callers that need a whole scan must wait for the second count first.
	auto next = std::find(first + 1, lines.end(), count);
	return std::vector<std::string>(first, next);
}


size_t
CountQuitRequests(const std::vector<std::string>& lines)
{
	size_t count = 0;
	for (const std::string& line : lines)
		count += line.compare(0, 5, "_QRQ ") == 0;
	return count;
}


std::vector<std::string>
Concat(std::initializer_list<std::vector<std::string>> parts)
{
	std::vector<std::string> all;
	for (const auto& part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}


TimedAnswer
HeyStatusLabel(const TestSession& session)
{
	TimedAnswer answer;
	auto start = std::chrono::steady_clock::now();
	answer.result = RunCommand({BinaryPath("hey"), "-r", kTobrelSignature,
			"get", "Label", "of", "View", "tobrel button", "of", "View",
			"tobrel status view", "of", "Window", "0"},
		session.ChildEnvironment(), kHeyTimeLimit);
	answer.seconds = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - start).count();
	return answer;
}


bool
ActivateStatusWindow(const WatcherProgram& program)
{
	BMessage request(B_SET_PROPERTY);
	request.AddBool("data", true);
	request.AddSpecifier("Active");
	request.AddSpecifier("Window", 0);
	BMessage reply;
	// An answer to the request does not yet show that the window is active, so the roster is
	// polled below until it names the program's team.
	if (Script(kTobrelSignature, request, &reply) != B_OK)
		return false;
	pid_t team = const_cast<WatcherProgram&>(program).Process().Pid();
	return WaitUntil([&] {
		app_info active;
		return be_roster->GetActiveAppInfo(&active) == B_OK
			&& active.team == team;
	}, 10.0);
}


bool
WatcherLeftBrowserAlone(const WatcherProgram& program,
	const BrowserSim& browser, double seconds)
{
	const int64 kRunTime = 50000000;
	return WaitUntil([&] {
		// The log is measured before the processor time and again after the run, so a request sent
		// at any point between makes the attempt fail and the outer wait starts a new one. Each
		// attempt may itself take the full time, so the call can last longer than seconds.
		size_t lines = browser.LogLines().size();
		int64 start = program.WatcherProcessorTime();
		bool ran = WaitUntil([&] {
			return program.WatcherProcessorTime() >= start + kRunTime;
		}, seconds);
		return start >= 0 && ran && browser.LogLines().size() == lines;
	}, seconds);
}


bool
WatcherIsBlocked(const WatcherProgram& program)
{
	pid_t pid = const_cast<WatcherProgram&>(program).Process().Pid();
	std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
	std::string watcher;
	for (const std::string& task : ListFolder(tasks)) {
		// Linux keeps at most 15 characters of a thread's name, which this one just fills, and
		// comm ends in a newline.
		if (ReadWholeFile(tasks + task + "/comm") == "wuffring_thread\n")
			watcher = tasks + task + "/stat";
	}
	if (watcher.empty())
		return false;
	int64 before = program.WatcherProcessorTime();
	// Thirty samples 10 ms apart must all show the sleeping state. The processor time compared at
	// the end also catches a short run that falls between two samples.
	for (int i = 0; i < 30; i++) {
		// The state is the field after the name in parentheses.
		std::string stat = ReadWholeFile(watcher);
		// Searched from the end because the name may itself hold a parenthesis; the state follows
		// after one space.
		size_t close = stat.rfind(')');
		if (close == std::string::npos || close + 2 >= stat.size()
			|| stat[close + 2] != 'S')
			return false;
		snooze(10000);
	}
	return before >= 0 && program.WatcherProcessorTime() == before;
}


void
KeepQuarantineSmall()
{
#if defined(__SANITIZE_ADDRESS__)
	const char* options = getenv("ASAN_OPTIONS");
	// Added behind the options already set, so those are kept. The sanitizer reads them at program
	// start, so only children started later are affected.
	std::string small = std::string(options != nullptr ? options : "")
		+ ":quarantine_size_mb=1:thread_local_quarantine_size_kb=256";
	setenv("ASAN_OPTIONS", small.c_str(), 1);
#endif
}


unsigned
TestSeed()
{
	const char* given = getenv("TOBREL_TEST_SEED");
	// An empty variable counts as unset, while text that is no number gives seed 0.
	if (given != nullptr && *given != '\0')
		return (unsigned)strtoul(given, nullptr, 10);
	return (unsigned)std::chrono::steady_clock::now().time_since_epoch().count();
}
