#include "BrowserSim.h"

#include <Message.h>

#include "ScriptingRequests.h"
#include "TestEnvironment.h"

const char* const kBrowserSignature = "application/x-vnd.Example-Browser";
const char* const kBrowserSuite = "suite/x-vnd.opera-browserwindow";

BrowserSim::BrowserSim(const TestSession& session,
		const std::vector<std::string>& arguments, int32 windowCount,
		const std::string& signature, Log log)
	:
	fSignature(signature)
{
	std::vector<std::string> argv = ProgramCommand("browsersim",
		{"--signature", signature});
	if (log == Log::kKept) {
		// Counts across all instances in the test process, so two browsers of one session never
		// write to the same log.
		static int sSerial = 0;
		fLogPath = session.Environment().Root() + "/browsersim-"
			+ std::to_string(++sSerial) + ".log";
		argv.insert(argv.end(), {"--log", fLogPath});
	}
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	fProcess = std::make_unique<ChildProcess>(argv, session.ChildEnvironment());
	fStarted = WaitUntil([&] {
		if (!be_roster->IsRunning(fSignature.c_str()))
			return false;
		int32 count = CountWindows();
		// A negative windowCount accepts any number of windows once the count can be read;
		// otherwise the count must match exactly.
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
	return LinesOf(ReadWholeFile(fLogPath));
}


std::vector<std::string>
BrowserSim::LogLinesFrom(size_t mark) const
{
	std::vector<std::string> lines = LogLines();
	// A mark at or past the end gives an empty list. With five lines, a mark of 3 gives the last
	// two.
	if (mark >= lines.size())
		return {};
	return std::vector<std::string>(lines.begin() + (long)mark, lines.end());
}


int32
BrowserSim::CountWindows() const
{
	return ::CountWindows(fSignature.c_str());
}


std::vector<std::string>
BrowserSim::WindowTitles() const
{
	std::vector<std::string> titles;
	int32 count = CountWindows();
	// A negative count skips the loop and gives an empty list.
	for (int32 i = 0; i < count; i++) {
		BMessage request = WindowRequest(B_GET_PROPERTY, "Title", i);
		BMessage reply;
		const char* title = "";
		if (Script(fSignature.c_str(), request, &reply) != B_OK
			|| reply.FindString("result", &title) != B_OK)
			title = "<none>";
		// A window that gives no title still gets an entry, so positions in the list stay equal to
		// window indices.
		titles.push_back(title);
	}
	return titles;
}


bool
BrowserSim::Activate() const
{
	return ActivateFirstWindow(fSignature.c_str(), Record().team);
}


bool
BrowserSim::WaitUntilActive(double seconds) const
{
	return WaitUntil([&] { return IsActive(Pid()); }, seconds);
}


std::unique_ptr<BrowserSim>
StartActiveBrowser(const TestSession& session,
	const std::vector<std::string>& arguments, int32 windowCount,
	BrowserSim::Log log)
{
	auto browser = std::make_unique<BrowserSim>(session, arguments, windowCount,
		kBrowserSignature, log);
	// Activation is waited for only after a successful start; if either fails, the browser object
	// is destroyed and the caller gets null.
	if (!browser->Started() || !browser->WaitUntilActive())
		return nullptr;
	return browser;
}


std::vector<std::string>
WindowArgs(const char* title, int32 width, int32 height, const char* kind)
{
	// The window sits at the origin: "--window", "News", 400 and 300 give --window News 0 0 400
	// 300.
	return {kind, title, "0", "0", std::to_string(width),
		std::to_string(height)};
}


std::vector<std::string>
Concat(std::initializer_list<std::vector<std::string>> parts)
{
	std::vector<std::string> all;
	for (const auto& part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}
