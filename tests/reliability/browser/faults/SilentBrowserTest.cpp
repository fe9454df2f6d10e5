// A browser that never answers: the watcher waits in its first request for
// good, and the program must not care. Its status window answers hey, Stop
// and Start still switch the watcher (a Stop holds, as a fresh browser
// shows once the silent one is gone), and closing the window ends the
// process. The times asked for of a real machine (hey within 100 ms, the
// end within 1 s) are measured by bench_hostile_peer_latency; the bounds
// here are generous, since the sanitizer builds run these too.
#include <csignal>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <OS.h>

#include "TobrelProgram.h"

namespace {

const double kAnswerBound = 5.0;
const double kEndBound = 10.0;
// An hour: far beyond any test.
const char* const kNeverMs = "3600000";


// hey asking the status window for its button's label, with the time it
// took from start to end.
struct TimedAnswer {
	CommandResult result;
	double seconds = 0;
};


TimedAnswer
HeyStatusLabel(const TestSession& session)
{
	TimedAnswer answer;
	bigtime_t start = system_time();
	answer.result = RunHey(HeyStatusViewArguments("Label", kButtonView),
		session.ChildEnvironment(), 20.0);
	answer.seconds = (system_time() - start) / 1e6;
	return answer;
}


class SilentBrowserTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		WriteTobrelFiles(fSession, ListingSettings(true));
		fProgram = std::make_unique<TobrelProgram>(fSession);
		ASSERT_TRUE(fProgram->Started()) << fProgram->Errors();
		fSilent = std::make_unique<BrowserSim>(fSession, Concat({
			{"--reply-delay", kNeverMs, "--hostile-to", kTobrelSignature},
			WindowArgs("Special offer"), WindowArgs("News")}), -1);
		ASSERT_TRUE(fSilent->Started());
		// The watcher is in its wait: a polling watcher is always ready to
		// run, one that waits for a reply sleeps.
		ASSERT_TRUE(WaitUntil([&] {
			return fProgram->WatcherIsBlocked();
		}, 20.0)) << fProgram->Errors();
		fMark = fSilent->LogLines().size();
	}

	void ExpectLabelWithinBound(const char* label)
	{
		TimedAnswer answer = HeyStatusLabel(fSession);
		EXPECT_EQ(answer.result.status, 0) << answer.result.err;
		EXPECT_EQ(answer.result.out, std::string(label) + "\n");
		EXPECT_LT(answer.seconds, kAnswerBound);
		std::cout << "hey answered \"" << label << "\" in "
			<< answer.seconds * 1000 << " ms\n";
	}

	void ExpectEndWithinBound()
	{
		bigtime_t start = system_time();
		ASSERT_TRUE(fProgram->CloseWindow());
		std::optional<int> status = fProgram->Process().Wait(kEndBound);
		ASSERT_TRUE(status.has_value()) << "the program does not end";
		std::cout << "ended " << (system_time() - start) / 1000
			<< " ms after the close\n";
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
			<< "status " << *status << "\n" << fProgram->Errors();
	}

	TestSession fSession;
	std::unique_ptr<TobrelProgram> fProgram;
	std::unique_ptr<BrowserSim> fSilent;
	size_t fMark = 0;
};


TEST_F(SilentBrowserTest, StatusWindowAnswersAndClosingEndsTheProcess)
{
	ExpectLabelWithinBound("Stop Wuffering");
	EXPECT_EQ(fProgram->Counter(), "0 Wuffered Windows");
	// Still in the first request; nothing was asked since.
	EXPECT_EQ(fSilent->LogLinesFrom(fMark), std::vector<std::string>{});
	ExpectEndWithinBound();
	EXPECT_EQ(fSilent->CountWindows(), 2);
}


TEST_F(SilentBrowserTest, StopAndStartStillSwitchTheWatcher)
{
	ASSERT_TRUE(fProgram->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return fProgram->Label() == "Start Wuffering";
	}, kAnswerBound));
	ExpectLabelWithinBound("Start Wuffering");

	// The silent browser goes; a fresh one with a nag takes its place. A
	// stopped watcher leaves it alone.
	fSilent->Process().Signal(SIGKILL);
	ASSERT_TRUE(fSilent->Process().Wait(10.0).has_value());
	BrowserSim browser(fSession, Concat({WindowArgs("Special offer"),
		WindowArgs("News")}), 2);
	ASSERT_TRUE(browser.Started());
	size_t mark = browser.LogLines().size();
	snooze(500000);
	EXPECT_EQ(browser.LogLinesFrom(mark), std::vector<std::string>{});
	EXPECT_EQ(browser.CountWindows(), 2);

	ASSERT_TRUE(fProgram->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return browser.WindowTitles() == std::vector<std::string>{"News"}
			&& fProgram->Counter() == "1 Wuffered Windows";
	}, 20.0)) << fProgram->Errors();
	ExpectLabelWithinBound("Stop Wuffering");
	ExpectEndWithinBound();
}


TEST_F(SilentBrowserTest, StoppedWhileWaitingAndClosedEndsTheProcess)
{
	ASSERT_TRUE(fProgram->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] {
		return fProgram->Label() == "Start Wuffering";
	}, kAnswerBound));
	ExpectEndWithinBound();
}

} // namespace
