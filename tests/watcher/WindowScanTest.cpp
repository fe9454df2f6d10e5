// The window scan, one call at a time, against the stand-in browser: the
// requests it sends (from the stand-in's request log), the windows it
// closes and the notices it posts.
#include <atomic>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include <Looper.h>
#include <String.h>

#include "BrowserLog.h"
#include "BrowserSim.h"
#include "CompiledWindowRules.h"
#include "MessageCodes.h"
#include "TobrelProgram.h"
#include "WindowScanner.h"

namespace {

const std::string kSettings = ListingSettings(false);


// Stands in for the status window: counts the notices.
class NoticeCounter : public BLooper {
public:
	NoticeCounter() : BLooper("notice counter") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgNagNotice)
			fCount++;
		else
			BLooper::MessageReceived(message);
	}

	int32 Count() const { return fCount; }

private:
	std::atomic<int32> fCount{0};
};


class WindowScanTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fNotices = new NoticeCounter;
		fNotices->Run();
	}

	void TearDown() override
	{
		fNotices->Lock();
		fNotices->Quit();
	}

	// One call of the scan, as KillWindow makes it; the requests it sent.
	std::vector<std::string> ScanOnce(BrowserSim& browser,
		const std::string& settings = kSettings, const char* list = kNagList)
	{
		BString settingsText(settings.c_str());
		CompiledWindowRules rules{BString(list)};
		size_t mark = browser.LogLines().size();
		WindowScanner(settingsText, rules, kBrowserSuite, fNotices)
			.Run(browser.Record());
		return browser.LogLinesFrom(mark);
	}

	// The notices arrive through the looper's queue.
	int32 NoticesAfterScan(int32 expected)
	{
		WaitUntil([&] { return fNotices->Count() >= expected; }, 5.0);
		snooze(20000);
		return fNotices->Count();
	}

	TestSession fSession;
	NoticeCounter* fNotices = nullptr;
};


TEST_F(WindowScanTest, EveryMatchingEntryScansAfreshAndOthersSendNothing)
{
	BrowserSim browser(fSession, WindowArgs("News"), 1);
	ASSERT_TRUE(browser.Started());

	// Only exact values match: not another case, not a trailing blank.
	const char* settings =
		"Settings\n"
		"NagApp1=application/x-vnd.Example-Browser\n"
		"NagApp2=application/x-vnd.example-browser\n"
		"NagApp3=application/x-vnd.Example-Browser \n"
		"NagApp4=application/x-vnd.Example-Browser\n";
	std::vector<std::string> scan = Concat({{"PCNT Window"},
		BrowserWindowRequests(0)});
	EXPECT_EQ(ScanOnce(browser, settings), Concat({scan, scan}));

	const char* unlisted[] = {
		"Settings\nNagApp1=application/x-vnd.Other-Browser\n",
		"Settings\r\nNagApp1=application/x-vnd.Example-Browser\r\n",
		"NagApp1=application/x-vnd.Example-Browser\n",		// first byte
		"Settings\nNagApp1=application/x-vnd.Example-Browser",	// no line end
		"",
	};
	for (const char* text : unlisted)
		EXPECT_EQ(ScanOnce(browser, text), std::vector<std::string>{}) << text;
}


TEST_F(WindowScanTest, WindowsThatAreNotBrowserWindowsOrDoNotAnswerStayOpen)
{
	// Every window would be closed by its title, were it examined.
	BrowserSim browser(fSession, Concat({
		WindowArgs("Special offer", 400, 300, "--plain-window"),
		{"--window-without", "Title", "Special offer", "0", "0", "400", "300"},
		{"--window-without", "Frame", "Special offer", "0", "0", "400", "300"},
		WindowArgs("News")}), 4);
	ASSERT_TRUE(browser.Started());

	EXPECT_EQ(ScanOnce(browser), Concat({
		{"PCNT Window"},
		{"SUIT Window[0]"},
		{"SUIT Window[1]", "PGET Title; Window[1]"},
		BrowserWindowRequests(2),
		BrowserWindowRequests(3)}));
	EXPECT_EQ(browser.CountWindows(), 4);
	EXPECT_EQ(NoticesAfterScan(0), 0);
}


TEST_F(WindowScanTest, WindowBehindAClosedOneIsJudgedByItsOwnSuitesAndTitle)
{
	// Closing the first window moves every other one up an index. The next
	// nag window, then a plain window with a nag title and then My Bank
	// come to index 0 in turn; only the nag browser window is closed there.
	BrowserSim browser(fSession, Concat({
		WindowArgs("Special offer"),
		WindowArgs("Special offer"),
		WindowArgs("Special offer", 400, 300, "--plain-window"),
		WindowArgs("My Bank")}), 4);
	ASSERT_TRUE(browser.Started());

	EXPECT_EQ(ScanOnce(browser), Concat({
		{"PCNT Window"},
		BrowserWindowRequests(0), {QuitRequestLine(0)},
		BrowserWindowRequests(0), {QuitRequestLine(0)},
		{"SUIT Window[0]"},
		BrowserWindowRequests(1),
		// The count is not asked again: the indices that are gone fail.
		{"SUIT Window[2]", "SUIT Window[3]"}}));
	EXPECT_EQ(browser.WindowTitles(),
		(std::vector<std::string>{"Special offer", "My Bank"}));
	EXPECT_EQ(NoticesAfterScan(2), 2);
}


TEST_F(WindowScanTest, WindowThatDeclinesToQuitIsAskedAtMostTheBoundAndTheScanGoesOn)
{
	BrowserSim browser(fSession, Concat({{"--decline-quit"},
		WindowArgs("Special offer"), WindowArgs("News"),
		WindowArgs("Special offer")}), 3);
	ASSERT_TRUE(browser.Started());

	std::vector<std::string> expected = {"PCNT Window"};
	for (int32 index : {0, 2}) {
		for (int32 i = 0; i < WindowScanner::kMaxQuitsPerIndex; i++) {
			expected = Concat({expected, BrowserWindowRequests(index),
				{QuitRequestLine(index)}});
		}
		if (index == 0)
			expected = Concat({expected, BrowserWindowRequests(1)});
	}
	EXPECT_EQ(ScanOnce(browser), expected);
	// A notice for every request, though none was granted.
	EXPECT_EQ(NoticesAfterScan(2 * WindowScanner::kMaxQuitsPerIndex),
		2 * WindowScanner::kMaxQuitsPerIndex);
	EXPECT_EQ(browser.CountWindows(), 3);
}


TEST_F(WindowScanTest, ApplicationThatQuitsInTheMiddleOfAScanOnlyEndsItsRequests)
{
	// Held replies keep the scan inside the conversation long enough to
	// end the stand-in between two requests.
	BrowserSim browser(fSession, Concat({{"--reply-delay", "100"},
		WindowArgs("Special offer"), WindowArgs("Special offer"),
		WindowArgs("Special offer")}), 3);
	ASSERT_TRUE(browser.Started());
	app_info record = browser.Record();
	size_t mark = browser.LogLines().size();

	BString settings(kSettings.c_str());
	CompiledWindowRules rules{BString(kNagList)};
	std::atomic<bool> done{false};
	std::thread scan([&] {
		WindowScanner(settings, rules, kBrowserSuite, fNotices).Run(record);
		done = true;
	});
	ASSERT_TRUE(WaitUntil([&] {
		return browser.LogLinesFrom(mark).size() >= 2;
	}, 10.0));
	browser.Process().Signal(SIGTERM);

	bool ended = WaitUntil([&] { return done.load(); }, 20.0);
	EXPECT_TRUE(ended) << "the scan hangs on an application that has gone";
	if (!ended)
		browser.Process().Stop();
	scan.join();
	// Whatever reached the stand-in while it went, nothing got as far as
	// a quit request.
	std::vector<std::string> lines = browser.LogLinesFrom(mark);
	ASSERT_GE(lines.size(), 2u);
	EXPECT_EQ(lines[0], "PCNT Window");
	EXPECT_EQ(lines[1], "SUIT Window[0]");
	for (const std::string& line : lines)
		EXPECT_EQ(line.find("_QRQ"), std::string::npos) << line;
	EXPECT_EQ(NoticesAfterScan(0), 0);
	EXPECT_TRUE(browser.Process().Wait(10.0).has_value());
}

} // namespace
