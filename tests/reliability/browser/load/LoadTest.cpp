// Load: the program watching a browser of 200 windows for a minute while
// other processes flood the browser with scripting requests. The program's
// memory must not grow beyond a small bound, and no 'nags' notice may be
// lost: at the end the counter equals the quit requests in the browser's
// log. Two nags that decline to quit keep quit requests coming in every
// scan; a short reply delay for the program's requests alone keeps the log
// at a few megabytes while the flood is answered at once.

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserLog.h"
#include "ProcessInfo.h"
#include "TobrelProgram.h"

namespace {

const int kWindows = 200;
const bigtime_t kWarmUp = 10000000;
const bigtime_t kRun = 60000000;
const bigtime_t kSampleInterval = 1000000;


std::vector<std::string>
BrowserArguments()
{
	std::vector<std::string> arguments = {"--hostile-to", kTobrelSignature,
		"--reply-delay", "1"};
	for (int i = 0; i < kWindows; i++) {
		std::vector<std::string> window;
		if (i == 10 || i == 120)
			window = WindowArgs("Special offer", 400, 300, "--declining-window");
		else if (i % 10 == 0)
			window = WindowArgs("News");
		else
			window = WindowArgs(("Page " + std::to_string(i)).c_str(), 400, 300,
				"--plain-window");
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	return arguments;
}


// A shell loop of hey commands, each a process of its own that registers,
// sends one request and goes.
std::unique_ptr<ChildProcess>
Flood(const TestSession& session, const std::string& requests)
{
	std::string hey = BinaryPath("hey") + " " + kBrowserSignature + " ";
	std::string script = "while :; do ";
	size_t start = 0;
	while (start < requests.size()) {
		size_t end = requests.find(';', start);
		if (end == std::string::npos)
			end = requests.size();
		script += hey + requests.substr(start, end - start) + " >/dev/null 2>&1; ";
		start = end + 1;
	}
	script += "done";
	return std::make_unique<ChildProcess>(
		std::vector<std::string>{"/bin/sh", "-c", script},
		session.ChildEnvironment());
}


TEST(LoadTest, MinuteOfFloodKeepsMemoryAndEveryNotice)
{
	KeepQuarantineSmall();
	TestSession session;
	WriteTobrelFiles(session, ListingSettings(false));
	TobrelProgram program(session);
	ASSERT_TRUE(program.Started()) << program.Errors();
	BrowserSim browser(session, BrowserArguments(), kWindows);
	ASSERT_TRUE(browser.Started());

	std::vector<std::unique_ptr<ChildProcess>> floods;
	floods.push_back(Flood(session, "count Window;get Title of Window 7"));
	floods.push_back(Flood(session, "getsuites of Window 10;get Frame of Window 150"));
	floods.push_back(Flood(session, "get Title of Window 199;count Window"));

	ASSERT_TRUE(program.PressStartStop());
	bigtime_t start = system_time();
	snooze(kWarmUp);
	pid_t pid = program.Process().Pid();
	long warm = ResidentKiB(pid);
	long highest = warm;
	size_t quitsAfterWarmUp = CountQuitRequests(browser.LogLines());
	while (system_time() - start < kRun) {
		snooze(kSampleInterval);
		highest = std::max(highest, ResidentKiB(pid));
		ASSERT_TRUE(program.Process().Running()) << program.Errors();
	}
	long end = ResidentKiB(pid);
	for (auto& flood : floods)
		flood->Stop();

	// The scan in progress ends; later polls find nothing listed.
	ASSERT_TRUE(program.Activate());
	ASSERT_TRUE(WatcherLeftBrowserAlone(program, browser, 60.0));
	std::vector<std::string> lines = browser.LogLines();
	size_t quits = CountQuitRequests(lines);
	long counter = CounterNumber(program.Counter());
	std::cout << "resident " << warm << " KiB after the warm-up, " << end
		<< " KiB at the end, at most " << highest << " KiB; " << lines.size()
		<< " log lines, " << quits << " quit requests (" << quits - quitsAfterWarmUp
		<< " after the warm-up), counter " << counter << "\n";
	ASSERT_GT(warm, 0);
	EXPECT_LE(highest - warm, kMemoryGrowthBoundKiB);
	EXPECT_GT(quits - quitsAfterWarmUp, 0u) << "the watcher did not keep working";
	EXPECT_EQ(counter, (long)quits);

	EXPECT_TRUE(program.ClosingEndsWithStatusZero(10.0));
}

} // namespace
