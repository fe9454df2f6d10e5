// nagcheck --app against a running stand-in browser: the watcher's own
// requests and verdicts, never a quit request; several teams of one
// signature; an application that is gone or never answers.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

namespace {

const char* const kBrowser = "application/x-vnd.Example-Browser";

// The expected reports cite these lines by number, so inserting or moving one shifts every
// wuffer.lst:N below. In a size entry the height comes before the tab and the width after it, and
// both bounds are exclusive: 100-250 and 200-400 accept heights 101 to 249 and widths 201 to 399.
const char* const kList =
	"Window rules\r\n"
	"TextCondition=Special offer\r\n"
	"SizeCondition=100-250\t200-400\r\n"
	"SizeConditionException=0-60\t0-60\r\n";


class DryRunTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Windows of the stand-in stay offscreen.
		setenv("KITS_DISPLAY", "offscreen", 1);
		fEnvironment.Apply();
		fEnvironment.WriteConfigFile("wuffer.lst", kList);
		fEnvironment.WriteConfigFile("tobrel.config",
			std::string("Settings\nNagApp1=") + kBrowser + "\n");
	}

	// Starts a stand-in browser with the arguments and waits until it
	// answers with count windows.
	std::unique_ptr<ChildProcess> StartBrowser(std::vector<std::string> arguments,
		int count, const std::string& log = "")
	{
		if (!log.empty())
			arguments.insert(arguments.begin(), { "--log", log });
		std::unique_ptr<ChildProcess> browser = StartProgram(fEnvironment,
			"browsersim", arguments);
		// ASSERT macros return without a value, so a helper that returns a pointer has to use
		// EXPECT. After a failure here the test still goes on with the browser it gets.
		EXPECT_TRUE(WaitForTeam(browser->Pid()));
		// Being registered does not mean that the windows exist yet. Polling the count keeps
		// nagcheck from scanning a half-built window list, but these polls are scripting requests
		// too and end up in the browser's log.
		EXPECT_TRUE(WaitUntil([&] {
			return RunHey({ "-r", std::to_string(browser->Pid()), "count",
				"Window" }).out == std::to_string(count) + "\n";
		}, 10.0));
		return browser;
	}

	CommandResult RunHey(std::vector<std::string> arguments)
	{
		// The vector is taken by value, so putting the program's path in front leaves the caller's
		// list alone.
		arguments.insert(arguments.begin(), BinaryPath("hey"));
		return RunCommand(arguments, fEnvironment.ChildEnvironment(), 20.0);
	}

	CommandResult NagCheck(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), BinaryPath("nagcheck"));
		return RunCommand(arguments, fEnvironment.ChildEnvironment(), 30.0);
	}

	TestEnvironment fEnvironment;
	// Declared after fEnvironment because it is built from it; members are destroyed in reverse
	// order, so the guard goes while the environment still exists.
	RegistrarGuard fRegistrar{fEnvironment};
};

}	// namespace


// Six windows take six different paths through the scan. The test compares the whole report and
// then the browser's own request log, so one extra, missing or reordered request fails it.
TEST_F(DryRunTest, AsksWhatTheWatcherAsksAndNeverAQuit)
{
	std::string log = fEnvironment.Root() + "/requests.log";
	std::unique_ptr<ChildProcess> browser = StartBrowser({
		"--window", "Front page", "0", "0", "600", "450",
		"--window", "Special offer", "10", "10", "510", "410",
		"--plain-window", "Page", "0", "0", "300", "150",
		"--window", "Pop-up", "0.5", "0", "300.75", "150",
		"--window", "Special offer", "0", "0", "50", "40",
		"--window-without", "Title", "Secret", "0", "0", "300", "150",
	}, 6, log);
	// StartBrowser has already polled the window count, and those requests are in the log.
	// Emptying it leaves just what nagcheck sends.
	std::ofstream(log, std::ios::trunc).close();

	CommandResult result = NagCheck({ "--app", kBrowser });
	EXPECT_EQ(result.status, 0) << result.err;
	std::string team = std::to_string(browser->Pid());
	// Window 3 is 300.75 - 0.5 = 300.25 wide, cut to 300, and so meets the size condition. Window
	// 4 has the listed title, but 50 x 40 lies within 1 to 59 both ways, so the exception spares
	// it.
	std::vector<std::string> expected = {
		"team " + team + " " + kBrowser + ": a dry run, no window is asked to quit",
		"  Tobrel scans it whenever it is the active application (tobrel.config line 2)",
		"  6 windows (index, verdict, width x height, title, the line that decided):",
		"     0  keep   600 x 450  \"Front page\"  wuffer.lst:3: size condition not met:"
			" width 600 is not 201 to 399",
		"     1  close  500 x 400  \"Special offer\"  wuffer.lst:2: title condition",
		"     2  no candidate: not a browser window (its first suite is"
			" \"suite/x-vnd.kits-window\")",
		"     3  close  300 x 150  \"Pop-up\"  wuffer.lst:3: size condition",
		"     4  keep   50 x 40  \"Special offer\"  wuffer.lst:4: spared by the size"
			" exception",
		"     5  no candidate: the title request failed (not understood)",
	};
	EXPECT_EQ(LinesOf(result.out), expected);

	// The requests of the watcher's scan, in its order, and no quit.
	std::vector<std::string> requests = { "PCNT Window" };
	// A window is asked for its suites, then its title, then its frame, and the questions stop
	// once it is no candidate: window 2 after the suites, window 5 after the failed title. That
	// makes 1 + 6 + 5 + 4 = 16 requests.
	for (int i = 0; i < 6; i++) {
		std::string window = "Window[" + std::to_string(i) + "]";
		requests.push_back("SUIT " + window);
		if (i == 2)
			continue;
		requests.push_back("PGET Title; " + window);
		if (i != 5)
			requests.push_back("PGET Frame; " + window);
	}
	std::ifstream in(log);
	std::vector<std::string> logged;
	for (std::string line; std::getline(in, line);)
		logged.push_back(line);
	EXPECT_EQ(logged, requests);
	// Asked after the log was read, since this count would itself be logged. All six windows are
	// still open, including the two with the verdict close.
	EXPECT_EQ(RunHey({ "-r", team, "count", "Window" }).out, "6\n");
}


// Two browsers share one signature but differ in window count, so the report shows which of them
// was scanned.
TEST_F(DryRunTest, EveryTeamOfTheSignatureOrTheOneAsked)
{
	std::unique_ptr<ChildProcess> first = StartBrowser({
		"--window", "Special offer", "0", "0", "500", "400" }, 1);
	std::unique_ptr<ChildProcess> second = StartBrowser({
		"--window", "News", "0", "0", "500", "400",
		"--window", "Special offer", "0", "0", "500", "400" }, 2);
	std::string firstTeam = std::to_string(first->Pid());
	std::string secondTeam = std::to_string(second->Pid());

	CommandResult both = NagCheck({ "--app", kBrowser });
	EXPECT_EQ(both.status, 0) << both.err;
	// The space after the number keeps a team such as 123 from being found inside 1234.
	EXPECT_NE(both.out.find("team " + firstTeam + " "), std::string::npos) << both.out;
	EXPECT_NE(both.out.find("team " + secondTeam + " "), std::string::npos) << both.out;
	EXPECT_NE(both.out.find("  1 window "), std::string::npos) << both.out;
	EXPECT_NE(both.out.find("  2 windows "), std::string::npos) << both.out;

	CommandResult one = NagCheck({ "--app", kBrowser, "--team", secondTeam });
	EXPECT_EQ(one.status, 0) << one.err;
	EXPECT_EQ(one.out.find("team " + firstTeam + " "), std::string::npos) << one.out;
	EXPECT_NE(one.out.find("     1  close  500 x 400  \"Special offer\""),
		std::string::npos) << one.out;

	// A team alone names its application; a team of another signature does
	// not go with --app.
	CommandResult byTeam = NagCheck({ "--team", firstTeam });
	EXPECT_EQ(byTeam.status, 0);
	EXPECT_NE(byTeam.out.find("team " + firstTeam + " " + kBrowser), std::string::npos);
	CommandResult mismatch = NagCheck({ "--app", "application/x-vnd.Other",
		"--team", firstTeam });
	// Status 2 says that nothing could be examined, unlike the status 0 of a finished dry run.
	EXPECT_EQ(mismatch.status, 2);
	EXPECT_NE(mismatch.err.find("not application/x-vnd.Other"), std::string::npos)
		<< mismatch.err;
}


// The order matters: the first check needs a time when no registrar runs, so it comes before the
// browser is started.
TEST_F(DryRunTest, UnreachableApplicationsExitTwo)
{
	// No registrar at all, then one without that application.
	CommandResult none = NagCheck({ "--app", kBrowser });
	EXPECT_EQ(none.status, 2);
	EXPECT_EQ(none.out, "");
	EXPECT_NE(none.err.find("no registrar runs"), std::string::npos) << none.err;

	std::unique_ptr<ChildProcess> silent = StartBrowser({
		"--window", "Special offer", "0", "0", "500", "400" }, 1);
	CommandResult gone = NagCheck({ "--app", "application/x-vnd.nobody-runs-this" });
	EXPECT_EQ(gone.status, 2);
	EXPECT_NE(gone.err.find("no such application is running"), std::string::npos)
		<< gone.err;
	// The number still fits a signed 32-bit integer, so it passes as a team number and fails only
	// when the team is looked up.
	CommandResult noTeam = NagCheck({ "--team", "2147483000" });
	EXPECT_EQ(noTeam.status, 2);
	EXPECT_NE(noTeam.err.find("no such application is running"), std::string::npos);
}


// Starts the program directly, because StartBrowser waits for a window count that this browser
// would hold back for a minute.
TEST_F(DryRunTest, ABrowserThatNeverAnswersEndsWithinTheBound)
{
	// Every scripting message is held for a minute before it is answered.
	std::unique_ptr<ChildProcess> silent = StartProgram(fEnvironment,
		"browsersim", { "--reply-delay", "60000",
			"--window", "Special offer", "0", "0", "500", "400" });
	// Waits through the roster listing, which can show the team although the browser answers no
	// scripting message. The team has to open the very first line.
	ASSERT_TRUE(WaitUntil([&] {
		CommandResult roster = RunCommand({ BinaryPath("roster") },
			fEnvironment.ChildEnvironment());
		return roster.out.find(std::to_string(silent->Pid()) + "\t") == 0;
	}, 10.0));
	auto started = std::chrono::steady_clock::now();
	CommandResult result = NagCheck({ "--app", kBrowser });
	double seconds = std::chrono::duration<double>(
		std::chrono::steady_clock::now() - started).count();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.status, 2);
	// The bound lies well under the 60 seconds of the reply delay, so passing means that nagcheck
	// gave up by itself. It is also under NagCheck's own limit of 30 seconds.
	EXPECT_LT(seconds, 20.0);
	EXPECT_NE(result.err.find("gives no reply within 5 seconds"), std::string::npos)
		<< result.err;
}
