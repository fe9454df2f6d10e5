/*
 * Starts the tobrel program in a test's session and drives it from outside. Requests are scripting
 * messages addressed through the status window and its views, sent with Script or spelled out as
 * arguments for hey. The watcher thread is judged without the program's help, by its state and
 * processor time. Settings and list files have to be written before a TobrelProgram is
 * constructed, and Started() tells whether the window came up.
 */
#include "TobrelProgram.h"

#include <cstdlib>
#include <regex>

#include <sys/wait.h>

#include "MessageCodes.h"
#include "ProcessInfo.h"
#include "ScriptingRequests.h"

const char* const kTobrelSignature = "application/x-vnd.kelvorsmidt-Tobrel";
const char* const kNagList = "Window rules\r\nTextCondition=Special offer\r\n";

const char* const kStatusView = "tobrel status view";
const char* const kButtonView = "tobrel button";
const char* const kCounterView = "nagged windows";

namespace {

const char* const kWatcherThreadName = "wuffring_thread";


std::string
TextOfReply(status_t status, const BMessage& reply)
{
	const char* text = "";
	// A reply that arrives but carries no "result" string counts as no answer too.
	if (status != B_OK || reply.FindString("result", &text) != B_OK)
		return "<no answer>";
	return text;
}


bool
SendToWindow(uint32 what)
{
	BMessage request(what);
	request.AddSpecifier("Window", 0);
	BMessage reply;
	// Only the status of Script decides; what the reply holds is not looked at.
	return Script(kTobrelSignature, request, &reply) == B_OK;
}

} // namespace


std::string
ListingSettings(bool watchFromLaunch, const char* signature)
{
	std::string text = "Settings\n";
	// With watching off the line is left out, not written as "no".
	if (watchFromLaunch)
		text += "AlwaysWuffer=yes\n";
	return text + "NagApp1=" + signature + "\n";
}


void
WriteTobrelFiles(const TestSession& session, const std::string& settings,
	const std::string& list)
{
	session.Environment().WriteConfigFile("tobrel.config", settings);
	session.Environment().WriteConfigFile("wuffer.lst", list);
}


BMessage
StatusViewRequest(const char* property, const char* view)
{
	BMessage request(B_GET_PROPERTY);
	// Specifiers are added from the innermost outwards, and the receiver resolves them from the
	// last one back: the window, its background view, the view in it, then the property.
	request.AddSpecifier(property);
	request.AddSpecifier("View", view);
	request.AddSpecifier("View", kStatusView);
	request.AddSpecifier("Window", 0);
	return request;
}


std::string
StatusViewText(const char* property, const char* view)
{
	BMessage request = StatusViewRequest(property, view);
	BMessage reply;
	status_t status = Script(kTobrelSignature, request, &reply);
	return TextOfReply(status, reply);
}


std::string
StatusViewText(team_id team, const char* property, const char* view)
{
	BMessage request = StatusViewRequest(property, view);
	BMessage reply;
	status_t status = Script(team, request, &reply);
	return TextOfReply(status, reply);
}


std::vector<std::string>
HeyStatusViewArguments(const char* property, const char* view,
	const std::string& target)
{
	// The same path in the same order as StatusViewRequest. Each name is an argument of its own,
	// so "nagged windows" needs no quotes around its blank.
	return {"-r", target, "get", property, "of", "View", view, "of", "View",
		kStatusView, "of", "Window", "0"};
}


BMessage
StartStopRequest()
{
	BMessage press(kMsgToggleWatching);
	press.AddSpecifier("Window", 0);
	return press;
}


long
CounterNumber(const std::string& text)
{
	static const std::regex kCounter("([0-9]+) Wuffered Windows");
	std::smatch match;
	// The whole text has to match: "12 Wuffered Windows" gives 12, while the same with anything
	// before or after it gives -1.
	if (!std::regex_match(text, match, kCounter))
		return -1;
	return strtol(match[1].str().c_str(), nullptr, 10);
}


TobrelLaunch
TobrelLaunch::OnDisplay(const std::string& display)
{
	TobrelLaunch launch;
	launch.display = display;
	return launch;
}


TobrelLaunch
TobrelLaunch::OfFile(const std::string& path)
{
	TobrelLaunch launch;
	launch.path = path;
	return launch;
}


TobrelLaunch
TobrelLaunch::Through(const std::vector<std::string>& launcher)
{
	TobrelLaunch launch;
	launch.launcher = launcher;
	return launch;
}


TobrelProgram::TobrelProgram(const TestSession& session,
	const TobrelLaunch& launch)
	:
	fToolEnvironment(session.ChildEnvironment())
{
	static int sSerial = 0;
	// The serial number gives each launch in this process its own file, so a second program in a
	// session does not mix its errors with the first. The file lies in the root, outside the
	// runtime folder that StrayRuntimeFiles walks.
	fErrorsPath = session.Environment().Root() + "/tobrel-"
		+ std::to_string(++sSerial) + ".err";
	// The launcher's words come first and the program's path is their last argument; without a
	// launcher the path is the command itself.
	std::vector<std::string> argv = launch.launcher;
	argv.push_back(launch.path);
	fProcess = std::make_unique<ChildProcess>(argv, launch.display.empty()
			? session.ChildEnvironment()
			: session.ChildEnvironmentOnDisplay(launch.display),
		"", fErrorsPath);
	bool offscreen = launch.display.empty();
	// On an X display the one window is enough. A timeout does not throw: it leaves fStarted
	// false, so callers have to ask Started().
	fStarted = WaitUntil([&] {
		return CountWindows(kTobrelSignature) == 1
			&& (!offscreen || IsActive(fProcess->Pid()));
	}, 30.0);
}


std::string
TobrelProgram::Errors() const
{
	return ReadWholeFile(fErrorsPath);
}


std::string
TobrelProgram::Label() const
{
	return StatusViewText("Label", kButtonView);
}


std::string
TobrelProgram::Counter() const
{
	return StatusViewText("Text", kCounterView);
}


std::string
TobrelProgram::CounterThroughHey() const
{
	CommandResult result = RunHey(HeyStatusViewArguments("Text", kCounterView),
		fToolEnvironment, 10.0);
	if (result.status != 0)
		return "<hey: " + result.err + ">";
	// Taking off hey's line feed makes the text comparable with what Counter() returns.
	std::string text = result.out;
	if (!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}


bool
TobrelProgram::PressStartStop() const
{
	BMessage press = StartStopRequest();
	BMessage reply;
	return Script(kTobrelSignature, press, &reply) == B_OK;
}


bool
TobrelProgram::CloseWindow() const
{
	return SendToWindow(B_QUIT_REQUESTED);
}


bool
TobrelProgram::QuitApplication() const
{
	BMessage request(B_QUIT_REQUESTED);
	BMessage reply;
	return Script(kTobrelSignature, request, &reply) == B_OK;
}


bool
TobrelProgram::Activate() const
{
	return ActivateFirstWindow(kTobrelSignature, Pid());
}


::testing::AssertionResult
TobrelProgram::ClosingEndsWithStatusZero(double seconds)
{
	if (!CloseWindow())
		return ::testing::AssertionFailure() << "the status window was not closed";
	std::optional<int> status = fProcess->Wait(seconds);
	if (!status.has_value())
		return ::testing::AssertionFailure() << "the program does not end";
	// The status is in waitpid's form, so WEXITSTATUS means something only after WIFEXITED holds.
	// The failure prints it undecoded: an exit with 1 shows as 256, a death by SIGKILL as 9.
	if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
		return ::testing::AssertionFailure() << "status " << *status << "\n"
			<< Errors();
	}
	return ::testing::AssertionSuccess();
}


int64
TobrelProgram::WatcherProcessorTime() const
{
	return ProcessorTime(Pid(), ThreadNamed(Pid(), kWatcherThreadName));
}


bool
TobrelProgram::WatcherIsBlocked() const
{
	pid_t watcher = ThreadNamed(Pid(), kWatcherThreadName);
	if (watcher < 0)
		return false;
	int64 before = ProcessorTime(Pid(), watcher);
	// Thirty looks 10 ms apart cover about 300 ms, and a single state other than 'S' settles it.
	for (int i = 0; i < 30; i++) {
		if (ThreadState(Pid(), watcher) != 'S')
			return false;
		snooze(10000);
	}
	// Equal times rule out a short run between two looks, which the states alone would miss. A
	// first reading below 0 is refused, as two failed readings would also be equal.
	return before >= 0 && ProcessorTime(Pid(), watcher) == before;
}


std::unique_ptr<TobrelProgram>
StartWatchingTheBrowser(const TestSession& session)
{
	WriteTobrelFiles(session, ListingSettings(true));
	auto program = std::make_unique<TobrelProgram>(session);
	if (!program->Started())
		return nullptr;
	return program;
}


bool
WatcherLeftBrowserAlone(const TobrelProgram& program,
	const BrowserSim& browser, double seconds)
{
	// In nanoseconds, as WatcherProcessorTime counts: from a start of 120000000 the watcher has to
	// reach 170000000.
	const int64 kRunTime = 50000000;
	return WaitUntil([&] {
		// The log is counted before the clock is read, so a line that comes in between spoils the
		// round as well. The outer wait then tries again with a new count and a new start.
		size_t lines = browser.LogLines().size();
		int64 start = program.WatcherProcessorTime();
		bool ran = WaitUntil([&] {
			return program.WatcherProcessorTime() >= start + kRunTime;
		}, seconds);
		// A start of -1 means the watcher was not found, and such a round does not count.
		return start >= 0 && ran && browser.LogLines().size() == lines;
	}, seconds);
}


std::string
StrippedCopy(const TestEnvironment& environment)
{
	// The copy lies in the environment's root and is removed with it, so the environment has to
	// outlive any program run from it.
	std::string copy = environment.Root() + "/tobrel-stripped";
	CommandResult result = RunCommand({"/usr/bin/strip", "-o", copy,
		BinaryPath("tobrel")}, {"PATH=/usr/bin:/bin"}, 30.0);
	if (result.status != 0)
		return "";
	return copy;
}
