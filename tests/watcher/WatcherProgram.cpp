/*
 * Starts the tobrel program as a child process and lets tests operate and observe it from outside.
 * Label, counter, button and quit go through scripting messages addressed to the program's
 * signature, while the watcher thread's processor time comes from /proc. The constructor waits
 * until the window is up, so callers check Started() before using the rest.
 */
#include "WatcherProgram.h"

#include <dirent.h>

#include <cstdio>
#include <fstream>

#include <Messenger.h>

const char* const kTobrelSignature = "application/x-vnd.kelvorsmidt-Tobrel";
const char* const kNagList = "Window rules\r\nTextCondition=Special offer\r\n";

namespace {

// Specifiers are resolved from the last one added to the first, so the path reads window 0, status
// view, named view, property. A failed request gives a text that no expected label or counter
// equals.
std::string
StatusViewText(const char* property, const char* view)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier(property);
	request.AddSpecifier("View", view);
	request.AddSpecifier("View", "tobrel status view");
	request.AddSpecifier("Window", 0);
	BMessage reply;
	const char* text = "";
	if (Script(kTobrelSignature, request, &reply) != B_OK
		|| reply.FindString("result", &text) != B_OK)
		return "<no answer>";
	return text;
}


// True means only that the request was answered; callers wait for its effect separately.
bool
SendToWindow(uint32 what)
{
	BMessage request(what);
	request.AddSpecifier("Window", 0);
	BMessage reply;
	return Script(kTobrelSignature, request, &reply) == B_OK;
}

} // namespace


WatcherProgram::WatcherProgram(const TestSession& session,
	const std::vector<std::string>& launcher)
{
	// Numbers the error files, so several programs run in one session do not share one.
	static int sSerial = 0;
	fErrorsPath = session.Environment().Root() + "/watcher-"
		+ std::to_string(++sSerial) + ".err";
	// The launcher's words come before the program's path. A launcher has to become the program in
	// the same process, since the checks below and the /proc lookup use the child's id.
	std::vector<std::string> argv = launcher;
	argv.push_back(BinaryPath("tobrel"));
	fProcess = std::make_unique<ChildProcess>(argv, session.ChildEnvironment(),
		"", fErrorsPath);
	fStarted = WaitUntil([&] {
		BMessage request(B_COUNT_PROPERTIES);
		request.AddSpecifier("Window");
		BMessage reply;
		int32 count = 0;
		if (Script(kTobrelSignature, request, &reply) != B_OK
			|| reply.FindInt32("result", &count) != B_OK || count != 1)
			return false;
		// Shown: showing the window made the program the active one.
		app_info active;
		return be_roster->GetActiveAppInfo(&active) == B_OK
			&& active.team == fProcess->Pid();
	}, 30.0);
}


std::string
WatcherProgram::Errors() const
{
	return ReadWholeFile(fErrorsPath);
}


std::string
WatcherProgram::Label() const
{
	return StatusViewText("Label", "tobrel button");
}


std::string
WatcherProgram::Counter() const
{
	return StatusViewText("Text", "nagged windows");
}


bool
WatcherProgram::PressStartStop() const
{
	return SendToWindow('nagb');
}


bool
WatcherProgram::CloseWindow() const
{
	return SendToWindow(B_QUIT_REQUESTED);
}


bool
WatcherProgram::QuitApplication() const
{
	BMessage request(B_QUIT_REQUESTED);
	BMessage reply;
	return Script(kTobrelSignature, request, &reply) == B_OK;
}


// Returns the time the watcher thread has spent on the processor, or -1 if the process, the thread
// or its figure cannot be read.
int64
WatcherProgram::WatcherProcessorTime() const
{
	std::string tasks = "/proc/" + std::to_string(fProcess->Pid()) + "/task";
	DIR* folder = opendir(tasks.c_str());
	if (folder == nullptr)
		return -1;
	int64 time = -1;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string task = tasks + "/" + entry->d_name;
		std::string name = ReadWholeFile(task + "/comm");
		// The kernel ends the name with a newline and keeps at most 15 characters of it, which
		// this name just fills.
		if (name != "wuffring_thread\n")
			continue;
		std::ifstream schedstat(task + "/schedstat");
		// The first number in schedstat is the time spent running, in nanoseconds.
		long long runtime = -1;
		if (schedstat >> runtime)
			time = runtime;
		break;
	}
	closedir(folder);
	return time;
}


// With true the text is "Settings", "AlwaysWuffer=yes" and the NagApp1 entry, one per line; with
// false the middle line is left out.
std::string
ListingSettings(bool watchFromLaunch, const char* signature)
{
	std::string text = "Settings\n";
	if (watchFromLaunch)
		text += "AlwaysWuffer=yes\n";
	return text + "NagApp1=" + signature + "\n";
}
