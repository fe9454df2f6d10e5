// The watcher program as a real process: what it watches from launch, its
// Start/Stop control, the requests of its polls against the stand-in
// browser, and an application that goes away while it is scanned.
#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserLog.h"
#include "TobrelProgram.h"

namespace {

const std::vector<std::string> kNagAndNews = Concat({WindowArgs("Special offer"),
	WindowArgs("News")});


// Whether the watcher thread stays off the processor for a while.
bool
WatcherStaysIdle(const TobrelProgram& program)
{
	// A negative time means that none could be read, which does not count as idle. Otherwise the
	// time must be exactly the same after 300 ms, so a single poll in between makes the result
	// false.
	int64 before = program.WatcherProcessorTime();
	snooze(300000);
	return before >= 0 && program.WatcherProcessorTime() == before;
}


// One settings file together with the button label and the watcher state expected right after
// launch.
struct StartUpCase {
	const char* name;
	std::optional<std::string> settings;	// none: no settings file
	const char* label;
	bool watching;
};


// Shown by the test's name in place of the bytes of the case.
void
PrintTo(const StartUpCase& startUp, std::ostream* stream)
{
	*stream << startUp.name;
}


// GoogleTest builds a new fixture for each case, so every case has its own session and no settings
// file carries over to the next.
class StartUpTest : public ::testing::TestWithParam<StartUpCase> {
protected:
	TestSession fSession;
};


TEST_P(StartUpTest, LabelAndWatcherFollowTheFirstAlwaysWufferEntry)
{
	const StartUpCase& c = GetParam();
	if (c.settings.has_value())
		fSession.Environment().WriteConfigFile("tobrel.config", *c.settings);
	fSession.Environment().WriteConfigFile("wuffer.lst", kNagList);

	TobrelProgram program(fSession);
	ASSERT_TRUE(program.Started()) << program.Errors();
	EXPECT_EQ(program.Label(), c.label);

	// Started after the program, so the stand-in is the active application.
	BrowserSim browser(fSession, kNagAndNews, c.watching ? -1 : 2);
	ASSERT_TRUE(browser.Started());
	// The title disappears in the browser's process and the counter changes in the program's, so
	// either can come first and both are awaited.
	auto nagClosed = [&] {
		return browser.WindowTitles() == std::vector<std::string>{"News"}
			&& program.Counter() == "1 Wuffered Windows";
	};
	if (c.watching) {
		EXPECT_TRUE(WaitUntil(nagClosed, 20.0)) << program.Errors();
		return;
	}

	// Not watching: the listed nag window has to stay open and uncounted until the button starts
	// the watcher.
	EXPECT_TRUE(WatcherStaysIdle(program));
	EXPECT_EQ(browser.CountWindows(), 2);
	EXPECT_EQ(program.Counter(), "0 Wuffered Windows");

	ASSERT_TRUE(program.PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return program.Label() == "Stop Wuffering";
	}, 10.0)) << program.Errors();
	// With a settings file the browser is listed, so the start shows in the closed window. Without
	// one no application is listed, and only processor time can show that the watcher runs.
	if (c.settings.has_value())
		EXPECT_TRUE(WaitUntil(nagClosed, 20.0)) << program.Errors();
	else {
		EXPECT_TRUE(WaitUntil([&] {
			// The time must also be above zero, because WatcherStaysIdle is false for an
			// unreadable time too.
			return program.WatcherProcessorTime() > 0 && !WatcherStaysIdle(program);
		}, 20.0)) << "the watcher did not start\n" << program.Errors();
	}
}


// The last two cases both contain AlwaysWuffer=yes. ListingSettings puts a "Settings" line before
// it, so it counts; as the very first line it does not, although the NagApp1 entry after it still
// works. The generator's names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, StartUpTest, ::testing::Values(
	StartUpCase{"NoSettingsFile", std::nullopt, "Start Wuffering", false},
	StartUpCase{"AlwaysWufferOnTheSecondLine", ListingSettings(true),
		"Stop Wuffering", true},
	StartUpCase{"AlwaysWufferOnTheFirstLine",
		"AlwaysWuffer=yes\nNagApp1=application/x-vnd.Example-Browser\n",
		"Start Wuffering", false}),
	[](const auto& info) { return std::string(info.param.name); });


class WatcherProgramTest : public ::testing::Test {
protected:
	TestSession fSession;
};


TEST_F(WatcherProgramTest, FirstPollClosesTheNagWindowAndJudgesMyBankByItsOwnTitle)
{
	// Not watching from launch, so the mark below is taken before the first poll and the log after
	// it begins with that poll.
	WriteTobrelFiles(fSession, ListingSettings(false));
	TobrelProgram program(fSession);
	ASSERT_TRUE(program.Started()) << program.Errors();
	BrowserSim browser(fSession, Concat({WindowArgs("Special offer"),
		WindowArgs("My Bank"), WindowArgs("News")}), 3);
	ASSERT_TRUE(browser.Started());
	size_t mark = browser.LogLines().size();

	ASSERT_TRUE(program.PressStartStop());
	ASSERT_TRUE(WaitUntil([&] {
		return program.Counter() == "1 Wuffered Windows";
	}, 20.0));
	// A few polls more change nothing.
	snooze(200000);
	EXPECT_EQ(program.Counter(), "1 Wuffered Windows");
	EXPECT_EQ(browser.WindowTitles(),
		(std::vector<std::string>{"My Bank", "News"}));

	std::vector<std::string> lines = browser.LogLinesFrom(mark);
	// The expected first poll: the count, window 0 ("Special offer") and its quit request. "My
	// Bank" then moves down to index 0, so 0 is asked again, followed by 1 for "News". Index 2,
	// left over from the count of three, ends the scan, and the last count opens the next poll.
	std::vector<std::string> expected = {"PCNT Window"};
	for (const auto& part : {BrowserWindowRequests(0), {QuitRequestLine(0)},
			BrowserWindowRequests(0), BrowserWindowRequests(1),
			{std::string("SUIT Window[2]"), std::string("PCNT Window")}})
		expected.insert(expected.end(), part.begin(), part.end());
	// Polling goes on, so the log may be longer and only its beginning is compared. Without this
	// check, resize would pad a short log with empty lines.
	ASSERT_GE(lines.size(), expected.size());
	lines.resize(expected.size());
	EXPECT_EQ(lines, expected);
}


TEST_F(WatcherProgramTest, UnlistedActiveApplicationGetsNoRequest)
{
	WriteTobrelFiles(fSession,
		ListingSettings(true, "application/x-vnd.Other-Browser"));
	TobrelProgram program(fSession);
	ASSERT_TRUE(program.Started()) << program.Errors();
	BrowserSim browser(fSession, kNagAndNews, 2);
	ASSERT_TRUE(browser.Started());
	size_t mark = browser.LogLines().size();

	// An empty log proves something only if the watcher is at work, so its processor time has to
	// move first.
	ASSERT_TRUE(WaitUntil([&] { return !WatcherStaysIdle(program); }, 20.0))
		<< "the watcher does not poll";
	EXPECT_EQ(browser.LogLinesFrom(mark), std::vector<std::string>{});
	EXPECT_EQ(program.Counter(), "0 Wuffered Windows");
}


TEST_F(WatcherProgramTest, ApplicationThatQuitsDuringAScanLeavesTheWatcherWorking)
{
	WriteTobrelFiles(fSession, ListingSettings(true));
	TobrelProgram program(fSession);
	ASSERT_TRUE(program.Started()) << program.Errors();

	{
		BrowserSim slow(fSession, Concat({{"--reply-delay", "50"},
			WindowArgs("News"), WindowArgs("Weather")}), 2);
		ASSERT_TRUE(slow.Started());
		size_t mark = slow.LogLines().size();
		// Three requests after the mark, each answered with a delay, put the signal into the
		// middle of a scan.
		ASSERT_TRUE(WaitUntil([&] {
			return slow.LogLinesFrom(mark).size() >= 3;
		}, 20.0));
		slow.Process().Signal(SIGTERM);
		ASSERT_TRUE(slow.Process().Wait(10.0).has_value());
	}

	BrowserSim browser(fSession, kNagAndNews, -1);
	ASSERT_TRUE(browser.Started());
	// The browser that quit had no "Special offer" window, so the count of one can only come from
	// this second browser.
	EXPECT_TRUE(WaitUntil([&] {
		return program.Counter() == "1 Wuffered Windows";
	}, 20.0));
	EXPECT_EQ(browser.WindowTitles(), std::vector<std::string>{"News"});
	EXPECT_TRUE(program.Process().Running());
}

} // namespace
