// Helpers of the watcher's benchmarks: a private session for the benchmark
// process (an application of the platform without windows), the watcher
// program and the stand-in browser as real processes, and scripting.
#ifndef WATCHER_BENCH_SUPPORT_H
#define WATCHER_BENCH_SUPPORT_H

#include <sched.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

namespace watcher_bench {

const char* const kTobrelSignature = "application/x-vnd.kelvorsmidt-Tobrel";
const char* const kBrowserSignature = "application/x-vnd.Example-Browser";
const char* const kNagList = "Window rules\r\nTextCondition=Special offer\r\n";

class Session {
public:
	Session()
	{
		fEnvironment.Apply();
		fApplication = std::make_unique<BApplication>(
			"application/x-vnd.tobrel-watcher-bench");
	}

	const TestEnvironment& Environment() const { return fEnvironment; }
	std::vector<std::string> ChildEnvironment() const
		{ return fEnvironment.ChildEnvironment({"DISPLAY="}); }

private:
	TestEnvironment fEnvironment;
	std::unique_ptr<BApplication> fApplication;
};


inline status_t
Script(const char* signature, BMessage& request, BMessage* reply)
{
	BMessenger messenger(signature);
	return messenger.SendMessage(&request, reply, 5000000, 5000000);
}


inline int32
CountWindows(const char* signature)
{
	BMessage request(B_COUNT_PROPERTIES);
	request.AddSpecifier("Window");
	BMessage reply;
	int32 count = -1;
	if (Script(signature, request, &reply) != B_OK
		|| reply.FindInt32("result", &count) != B_OK)
		return -1;
	return count;
}


inline bool
IsActive(team_id team)
{
	app_info active;
	return be_roster->GetActiveAppInfo(&active) == B_OK && active.team == team;
}


// Starts the watcher program and waits until its window is shown.
inline std::unique_ptr<ChildProcess>
StartWatcher(const Session& session)
{
	auto process = std::make_unique<ChildProcess>(
		std::vector<std::string>{BinaryPath("tobrel")},
		session.ChildEnvironment(), "/dev/null", "");
	pid_t pid = process->Pid();
	if (!WaitUntil([&] {
			return CountWindows(kTobrelSignature) == 1 && IsActive(pid);
		}, 30.0))
		return nullptr;
	return process;
}


// Writes settings that watch the stand-in browser from launch, with the
// nag list, and starts the watcher program on them.
inline std::unique_ptr<ChildProcess>
StartWatcherOnTheBrowser(const Session& session)
{
	session.Environment().WriteConfigFile("tobrel.config",
		std::string("Settings\nAlwaysWuffer=yes\nNagApp1=") + kBrowserSignature
			+ "\n");
	session.Environment().WriteConfigFile("wuffer.lst", kNagList);
	return StartWatcher(session);
}


inline std::unique_ptr<ChildProcess>
StartBrowser(const Session& session, const std::vector<std::string>& arguments,
	int32 windowCount)
{
	std::vector<std::string> argv = {BinaryPath("browsersim")};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	auto process = std::make_unique<ChildProcess>(argv,
		session.ChildEnvironment());
	pid_t pid = process->Pid();
	if (!WaitUntil([&] {
			return CountWindows(kBrowserSignature) == windowCount
				&& IsActive(pid);
		}, 30.0))
		return nullptr;
	return process;
}


// Presses the status window's Start/Stop button.
inline bool
PressStartStop()
{
	BMessage request('nagb');
	request.AddSpecifier("Window", 0);
	BMessage reply;
	return Script(kTobrelSignature, request, &reply) == B_OK;
}


// The ids of a process's threads, with their names.
inline std::vector<std::pair<pid_t, std::string>>
ThreadsOf(pid_t pid)
{
	std::vector<std::pair<pid_t, std::string>> threads;
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR* folder = opendir(tasks.c_str());
	if (folder == nullptr)
		return threads;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string name = ReadWholeFile(tasks + "/" + entry->d_name + "/comm");
		if (!name.empty() && name.back() == '\n')
			name.pop_back();
		threads.emplace_back((pid_t)atoi(entry->d_name), name);
	}
	closedir(folder);
	return threads;
}


// Nanoseconds a thread has spent on a processor.
inline int64
ProcessorTime(pid_t pid, pid_t thread)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/task/"
		+ std::to_string(thread) + "/schedstat");
	long long time = -1;
	in >> time;
	return time;
}


inline bool
PinThread(pid_t thread, int cpu)
{
	cpu_set_t set;
	CPU_ZERO(&set);
	CPU_SET(cpu, &set);
	return sched_setaffinity(thread, sizeof(set), &set) == 0;
}


// The last processor this process may run on.
inline int
LastAllowedProcessor()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) != 0)
		return 0;
	int last = 0;
	for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
		if (CPU_ISSET(cpu, &set))
			last = cpu;
	}
	return last;
}


inline double
Percentile(std::vector<double> values, double fraction)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	size_t index = (size_t)(fraction * (double)(values.size() - 1) + 0.5);
	return values[std::min(index, values.size() - 1)];
}

}	// namespace watcher_bench

#endif // WATCHER_BENCH_SUPPORT_H
