#include "WatcherTestSupport.h"

#include <sstream>

#include <Messenger.h>
#include <OS.h>

const char* const kBrowserSignature = "application/x-vnd.Example-Browser";
const char* const kBrowserSuite = "suite/x-vnd.opera-browserwindow";

namespace {

const bigtime_t kScriptTimeout = 5000000;


// Sets NAME=value in an environment, in place of what it had.
void
SetVariable(std::vector<std::string>& environment, const std::string& name,
	const std::string& value)
{
	std::string prefix = name + "=";
	for (auto it = environment.begin(); it != environment.end();) {
		if (it->compare(0, prefix.size(), prefix) == 0)
			it = environment.erase(it);
		else
			++it;
	}
	environment.push_back(prefix + value);
}


std::vector<std::string>
SplitLines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

} // namespace


TestSession::TestSession(const char* signature)
{
	fEnvironment.Apply();
	fApplication = std::make_unique<BApplication>(signature);
}


TestSession::~TestSession()
{
	fApplication.reset();
}


std::vector<std::string>
TestSession::ChildEnvironment() const
{
	std::vector<std::string> environment = fEnvironment.ChildEnvironment();
	SetVariable(environment, "DISPLAY", "");
	return environment;
}


BrowserSim::BrowserSim(const TestSession& session,
		const std::vector<std::string>& arguments, int32 windowCount,
		const std::string& signature)
	:
	fSignature(signature)
{
	static int sSerial = 0;
	fLogPath = session.Environment().Root() + "/browsersim-"
		+ std::to_string(++sSerial) + ".log";
	std::vector<std::string> argv = {BinaryPath("browsersim"), "--signature",
		signature, "--log", fLogPath};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	fProcess = std::make_unique<ChildProcess>(argv, session.ChildEnvironment());
	fStarted = WaitUntil([&] {
		if (!be_roster->IsRunning(fSignature.c_str()))
			return false;
		int32 count = CountWindows();
		return windowCount < 0 ? count >= 0 : count == windowCount;
	}, 20.0);
}


app_info
BrowserSim::Record() const
{
	app_info record;
	be_roster->GetAppInfo(fSignature.c_str(), &record);
	return record;
}


std::vector<std::string>
BrowserSim::LogLines() const
{
	return SplitLines(ReadWholeFile(fLogPath));
}


std::vector<std::string>
BrowserSim::LogLinesFrom(size_t mark) const
{
	std::vector<std::string> lines = LogLines();
	if (mark >= lines.size())
		return {};
	return std::vector<std::string>(lines.begin() + (long)mark, lines.end());
}


int32
BrowserSim::CountWindows() const
{
	BMessage request(B_COUNT_PROPERTIES);
	request.AddSpecifier("Window");
	BMessage reply;
	int32 count = -1;
	if (Script(fSignature.c_str(), request, &reply) != B_OK
		|| reply.FindInt32("result", &count) != B_OK)
		return -1;
	return count;
}


std::vector<std::string>
BrowserSim::WindowTitles() const
{
	std::vector<std::string> titles;
	int32 count = CountWindows();
	for (int32 i = 0; i < count; i++) {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Title");
		request.AddSpecifier("Window", i);
		BMessage reply;
		const char* title = "";
		if (Script(fSignature.c_str(), request, &reply) != B_OK
			|| reply.FindString("result", &title) != B_OK)
			title = "<none>";
		titles.push_back(title);
	}
	return titles;
}


bool
BrowserSim::Activate() const
{
	BMessage request(B_SET_PROPERTY);
	request.AddBool("data", true);
	request.AddSpecifier("Active");
	request.AddSpecifier("Window", 0);
	BMessage reply;
	if (Script(fSignature.c_str(), request, &reply) != B_OK)
		return false;
	team_id team = Record().team;
	return WaitUntil([&] {
		app_info active;
		return be_roster->GetActiveAppInfo(&active) == B_OK
			&& active.team == team;
	}, 10.0);
}


status_t
Script(const char* signature, BMessage& request, BMessage* reply)
{
	BMessenger messenger(signature);
	return messenger.SendMessage(&request, reply, kScriptTimeout,
		kScriptTimeout);
}


std::vector<std::string>
BrowserWindowRequests(int32 index)
{
	std::string window = "Window[" + std::to_string(index) + "]";
	return {"SUIT " + window, "PGET Title; " + window, "PGET Frame; " + window};
}


std::string
QuitRequestLine(int32 index)
{
	return "_QRQ Window[" + std::to_string(index) + "] shortcut=false";
}


std::vector<std::string>
WindowArgs(const char* title, int32 width, int32 height, const char* kind)
{
	return {kind, title, "0", "0", std::to_string(width),
		std::to_string(height)};
}
