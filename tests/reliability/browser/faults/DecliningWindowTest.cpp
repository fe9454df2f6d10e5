// A nag window that declines to quit, in front of nags that do quit: the
// watcher asks it at most the bound of quit requests at its index in one
// scan, then goes on and closes the nags behind it. Every request is
// counted, granted or not.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserLog.h"
#include "TobrelProgram.h"
#include "WindowScanner.h"

namespace {

const char* const kNag = "Special offer";


// The most quit requests at one index in one scan.
size_t
MostQuitsAtOneIndex(const std::vector<std::string>& scan)
{
	std::map<std::string, size_t> quits;
	size_t most = 0;
	for (const std::string& line : scan) {
		if (line.compare(0, 5, "_QRQ ") == 0)
			most = std::max(most, ++quits[line]);
	}
	return most;
}


TEST(DecliningWindowTest, BoundOfQuitRequestsHoldsAndLaterNagsAreClosed)
{
	TestSession session;
	WriteTobrelFiles(session, ListingSettings(false));
	TobrelProgram program(session);
	ASSERT_TRUE(program.Started()) << program.Errors();
	BrowserSim browser(session, Concat({
		WindowArgs(kNag, 400, 300, "--declining-window"),
		WindowArgs(kNag), WindowArgs("News"), WindowArgs(kNag),
		WindowArgs(kNag, 400, 300, "--plain-window")}), 5);
	ASSERT_TRUE(browser.Started());
	size_t mark = browser.LogLines().size();

	ASSERT_TRUE(program.PressStartStop());
	ASSERT_TRUE(WaitUntil([&] {
		return Scans(browser.LogLinesFrom(mark)).size() >= 3;
	}, 20.0)) << program.Errors();
	// Out of the browser's way: the polls find nothing listed.
	ASSERT_TRUE(program.Activate());
	ASSERT_TRUE(WatcherLeftBrowserAlone(program, browser, 30.0));

	std::vector<std::string> lines = browser.LogLinesFrom(mark);
	std::vector<std::vector<std::string>> scans = Scans(lines);
	std::vector<std::string> asking = {"PCNT Window"};
	for (int32 i = 0; i < WindowScanner::kMaxQuitsPerIndex; i++)
		asking = Concat({asking, ClosedWindowRequests(0)});
	// The nag behind the declining one takes index 1 and is closed there;
	// News moves up into it and stays; the last nag is closed at 2; the
	// plain window moves up into 2 and is no browser window.
	EXPECT_EQ(scans[0], Concat({asking, ClosedWindowRequests(1), BrowserWindowRequests(1),
		ClosedWindowRequests(2), {"SUIT Window[2]", "SUIT Window[3]", "SUIT Window[4]"}}));
	// Then the three that are left, as long as the browser was watched.
	std::vector<std::string> later = Concat({asking, BrowserWindowRequests(1),
		{"SUIT Window[2]"}});
	EXPECT_EQ(scans[1], later);
	for (size_t i = 1; i < scans.size(); i++) {
		EXPECT_LE(MostQuitsAtOneIndex(scans[i]),
			(size_t)WindowScanner::kMaxQuitsPerIndex) << "scan " << i;
	}
	EXPECT_EQ(browser.WindowTitles(),
		(std::vector<std::string>{kNag, "News", kNag}));
	EXPECT_EQ(CounterNumber(program.Counter()), (long)CountQuitRequests(lines));
	std::cout << scans.size() << " scans, " << CountQuitRequests(lines)
		<< " quit requests, counter " << program.Counter() << "\n";
}

} // namespace
