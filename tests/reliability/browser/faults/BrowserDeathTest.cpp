// The watched browser killed outright (SIGKILL) at random points of the
// watcher's scans, again and again: the watcher's request in flight fails,
// the program goes on with its next entry and its next poll, and at the end
// it still closes a nag window, answers, and quits with status 0.
#include <csignal>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserLog.h"
#include "TestSeed.h"
#include "TobrelProgram.h"

namespace {

// 100 kills in all, in four cases that ctest runs side by side.
const int kCases = 4;
const int kKillsPerCase = 25;

// The browser of each round: nags that decline to quit keep every scan long
// (sixteen quit requests at each of their indices), a plain window and a
// browser window that stay, and a nag that is closed in the first scan.
std::vector<std::string>
RoundWindows(int replyDelayMs)
{
	return Concat({
		{"--reply-delay", std::to_string(replyDelayMs)},
		WindowArgs("Special offer", 400, 300, "--declining-window"),
		WindowArgs("Special offer", 400, 300, "--plain-window"),
		WindowArgs("News"),
		WindowArgs("Special offer"),
		WindowArgs("Special offer", 400, 300, "--declining-window")});
}


// What the request that was last logged before the kill asked for: its
// code, and for a get the property ("PGET Title").
std::string
RequestKind(const std::vector<std::string>& lines)
{
	if (lines.empty())
		return "nothing";
	const std::string& last = lines.back();
	if (last.compare(0, 5, "PGET ") == 0)
		return last.substr(0, last.find(';'));
	return last.substr(0, 4);
}


class BrowserDeath : public ::testing::TestWithParam<int> {};

TEST_P(BrowserDeath, KilledInTheMiddleOfScansLeavesTheWatcherWorking)
{
	unsigned seed = TestSeed() + (unsigned)GetParam();
	std::mt19937 random(seed);
	std::cout << "seed " << seed << " (TOBREL_TEST_SEED=" << seed - GetParam()
		<< " replays this case)\n";

	TestSession session;
	// Two entries name the browser: after a failed scan the second entry is
	// scanned too, in the same poll.
	WriteTobrelFiles(session,
		ListingSettings(true) + "NagApp2=" + kBrowserSignature + "\n");
	TobrelProgram program(session);
	ASSERT_TRUE(program.Started()) << program.Errors();

	std::map<std::string, int> killedAfter;
	for (int round = 0; round < kKillsPerCase; round++) {
		int replyDelayMs = std::uniform_int_distribution<int>(0, 3)(random);
		size_t linesBeforeKill
			= std::uniform_int_distribution<size_t>(1, 90)(random);
		bigtime_t pause = std::uniform_int_distribution<bigtime_t>(0, 3000)(random);
		SCOPED_TRACE("round " + std::to_string(round) + ": delay "
			+ std::to_string(replyDelayMs) + " ms, kill after "
			+ std::to_string(linesBeforeKill) + " lines and "
			+ std::to_string(pause) + " us");

		BrowserSim browser(session, RoundWindows(replyDelayMs), -1);
		ASSERT_TRUE(browser.Started());
		// The scans go on for ever (the declining nags), so the kill falls
		// inside one, wherever the count of lines puts it.
		ASSERT_TRUE(WaitUntil([&] {
			return browser.LogLines().size() >= linesBeforeKill;
		}, 30.0)) << "the watcher does not scan\n" << program.Errors();
		snooze(pause);
		browser.Process().Signal(SIGKILL);
		ASSERT_TRUE(browser.Process().Wait(10.0).has_value());
		killedAfter[RequestKind(browser.LogLines())]++;

		ASSERT_TRUE(program.Process().Running()) << program.Errors();
		ASSERT_GE(CounterNumber(program.Counter()), 0)
			<< "the status window does not answer";
	}
	for (const auto& [kind, count] : killedAfter)
		std::cout << "killed after " << kind << ": " << count << "\n";

	// A browser that behaves: its nag is closed, and only that one.
	long before = CounterNumber(program.Counter());
	BrowserSim browser(session, Concat({WindowArgs("Special offer"),
		WindowArgs("News")}), -1);
	ASSERT_TRUE(browser.Started());
	EXPECT_TRUE(WaitUntil([&] {
		return browser.WindowTitles() == std::vector<std::string>{"News"}
			&& CounterNumber(program.Counter()) > before;
	}, 30.0)) << program.Errors();
	EXPECT_EQ(CounterNumber(program.Counter()),
		before + (long)CountQuitRequests(browser.LogLines()));

	EXPECT_TRUE(program.ClosingEndsWithStatusZero(30.0));
}

INSTANTIATE_TEST_SUITE_P(Kills, BrowserDeath, ::testing::Range(0, kCases));

} // namespace
