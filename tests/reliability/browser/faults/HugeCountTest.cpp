// A browser that claims 2147483647 windows. The scan walks the indices it
// was given, one failed suites request after another past the real
// windows, for hours: the program must hold its memory, close the real
// nags it met on the way, and still stop, start and quit.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <OS.h>

#include "ProcessInfo.h"
#include "TobrelProgram.h"

namespace {

// A walk over the indices makes and drops the same few requests and
// replies, so the resident memory stays put.
const bigtime_t kWarmUp = 1000000;
const int kSamples = 50;
const bigtime_t kSampleInterval = 100000;


// The window index of the last line of the log, -1 when it names none.
long
LastIndex(const BrowserSim& browser)
{
	std::vector<std::string> lines = browser.LogLines();
	if (lines.empty())
		return -1;
	size_t open = lines.back().find("Window[");
	if (open == std::string::npos)
		return -1;
	return strtol(lines.back().c_str() + open + 7, nullptr, 10);
}


TEST(HugeCountTest, ScanOfAClaimedMaximalCountHoldsItsMemoryAndStillObeys)
{
	KeepQuarantineSmall();
	TestSession session;
	WriteTobrelFiles(session, ListingSettings(false));
	TobrelProgram program(session);
	ASSERT_TRUE(program.Started()) << program.Errors();
	BrowserSim browser(session, Concat({
		{"--hostile-to", kTobrelSignature, "--claim-count", "2147483647"},
		WindowArgs("Special offer"), WindowArgs("News"),
		WindowArgs("Special offer"),
		WindowArgs("Special offer", 400, 300, "--plain-window")}), 4);
	ASSERT_TRUE(browser.Started());

	ASSERT_TRUE(program.PressStartStop());
	ASSERT_TRUE(WaitUntil([&] {
		return program.Counter() == "2 Wuffered Windows";
	}, 20.0)) << program.Errors();
	EXPECT_EQ(browser.WindowTitles(),
		(std::vector<std::string>{"News", "Special offer"}));

	snooze(kWarmUp);
	pid_t pid = program.Process().Pid();
	long first = ResidentKiB(pid);
	long highest = first;
	long firstIndex = LastIndex(browser);
	for (int i = 0; i < kSamples; i++) {
		snooze(kSampleInterval);
		highest = std::max(highest, ResidentKiB(pid));
	}
	long lastIndex = LastIndex(browser);
	std::cout << "resident " << first << " KiB after the warm-up, at most "
		<< highest << " KiB over " << kSamples * kSampleInterval / 1000
		<< " ms; the scan went from index " << firstIndex << " to "
		<< lastIndex << "\n";
	ASSERT_GT(first, 0);
	EXPECT_LE(highest - first, kMemoryGrowthBoundKiB);
	// Still the same scan, walking on.
	EXPECT_GT(lastIndex, firstIndex);
	EXPECT_EQ(program.Counter(), "2 Wuffered Windows");

	ASSERT_TRUE(program.PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return program.Label() == "Start Wuffering";
	}, 10.0));
	// Suspended, the watcher sleeps and sends nothing more.
	EXPECT_TRUE(WaitUntil([&] { return program.WatcherIsBlocked(); }, 10.0))
		<< "Stop does not stop the scan";
	long stoppedAt = LastIndex(browser);
	snooze(300000);
	EXPECT_EQ(LastIndex(browser), stoppedAt);

	ASSERT_TRUE(program.PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return LastIndex(browser) > stoppedAt;
	}, 10.0)) << "Start does not go on with the scan";

	EXPECT_TRUE(program.ClosingEndsWithStatusZero(10.0));
}

} // namespace
