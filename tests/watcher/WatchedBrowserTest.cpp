// What watching does to the watched application: it answers the watcher,
// whose thread runs under SCHED_IDLE, in the background, and gets its own
// priority back when watching stops; and a request of normal priority (hey)
// never waits for idle time behind the watcher's, also when normal jobs
// keep every processor busy.
#include <sched.h>

#include <gtest/gtest.h>

#include <OS.h>

#include "BrowserSim.h"
#include "ChildProcess.h"
#include "ProcessInfo.h"
#include "Processors.h"
#include "Statistics.h"
#include "TestSession.h"
#include "ThreadPriority.h"
#include "TobrelProgram.h"

namespace {

const char* const kUnwatchedSignature = "application/x-vnd.Other-Browser";


std::vector<std::string>
TenWindows()
{
	std::vector<std::string> arguments;
	for (int i = 0; i < 10; i++) {
		std::vector<std::string> window = WindowArgs(
			("Page " + std::to_string(i + 1)).c_str(), 640, 480);
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	return arguments;
}


// How many of the process's threads run under SCHED_IDLE.
int
IdleThreads(pid_t pid)
{
	int idle = 0;
	for (const ThreadInfo& thread : ThreadsOf(pid)) {
		if (sched_getscheduler(thread.id) == SCHED_IDLE)
			idle++;
	}
	return idle;
}


class WatchedBrowserTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The stand-ins run in this process's session; the right to leave
		// SCHED_IDLE is the same for them.
		if (!kits::ThreadPriority::CanServeInBackground())
			GTEST_SKIP() << "no process here may bring a thread back from"
				" SCHED_IDLE, so nothing is served in the background";
		fTobrel = StartWatchingTheBrowser(fSession);
		ASSERT_NE(fTobrel, nullptr);
		fWatched = StartActiveBrowser(fSession, TenWindows(), 10);
		ASSERT_NE(fWatched, nullptr);
	}

	// Milliseconds hey takes to ask the team for its first window's title.
	double TimeHey(pid_t team)
	{
		bigtime_t start = system_time();
		CommandResult result = RunHey({"-r", std::to_string(team), "get",
			"Title", "of", "Window", "0"}, fSession.ChildEnvironment(), 30.0);
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.out, "Page 1\n");
		return (double)(system_time() - start) / 1000;
	}

	TestSession fSession;
	std::unique_ptr<TobrelProgram> fTobrel;
	std::unique_ptr<BrowserSim> fWatched;
};

}	// namespace


TEST_F(WatchedBrowserTest, AnswersTheWatcherInTheBackgroundUntilWatchingStops)
{
	EXPECT_TRUE(WaitUntil([&] { return IdleThreads(fWatched->Pid()) > 0; },
		10.0)) << "no thread of the watched browser serves in the background";
	// hey is answered all the same.
	TimeHey(fWatched->Pid());

	ASSERT_TRUE(fTobrel->PressStartStop());
	EXPECT_TRUE(WaitUntil([&] { return IdleThreads(fWatched->Pid()) == 0; },
		10.0)) << "the browser keeps a thread under SCHED_IDLE after watching"
			" stopped";
}


TEST_F(WatchedBrowserTest, AnswersHeyUnderANormalJobOnEveryProcessorAsFastAsAnUnwatchedOne)
{
	BrowserSim unwatched(fSession, TenWindows(), 10, kUnwatchedSignature,
		BrowserSim::Log::kNone);
	ASSERT_TRUE(unwatched.Started());
	// The watched one active again: the unwatched one took that over.
	ASSERT_TRUE(fWatched->Activate());
	ASSERT_TRUE(fWatched->WaitUntilActive(10.0));

	BusyJobs jobs(AllowedProcessors());
	ASSERT_TRUE(jobs.AreReady());
	std::vector<double> watched;
	std::vector<double> unwatchedTimes;
	for (int turn = 0; turn < 9; turn++) {
		watched.push_back(TimeHey(fWatched->Pid()));
		unwatchedTimes.push_back(TimeHey(unwatched.Pid()));
	}
	// A request that waited for idle time behind the watcher's would take
	// a good part of a second here.
	EXPECT_LE(Median(watched), 2 * Median(unwatchedTimes))
		<< "hey to the watched browser: median " << Median(watched)
		<< " ms, to the unwatched one " << Median(unwatchedTimes) << " ms";
}
