// Quitting the program while its watcher is in the middle of a scan: the
// watcher must be out of the way before the status window, the application
// object and the settings texts go. In the sanitizer builds a report ends the
// process with a failure status, so every clean exit counts.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <OS.h>

#include "TobrelProgram.h"

namespace {

// 200 rounds in all, in four cases that ctest runs side by side, each in a
// session of its own.
const int kCases = 4;
const int kRoundsPerCase = 50;

class WatcherQuit : public ::testing::TestWithParam<int> {};

TEST_P(WatcherQuit, QuittingWhileTheWatcherScansEndsCleanlyEveryTime)
{
	TestSession session;
	WriteTobrelFiles(session, ListingSettings(true));
	// Windows that decline to quit keep the watcher busy with them: every
	// poll scans, asks them to quit and posts notices.
	BrowserSim browser(session, Concat({{"--decline-quit"},
		WindowArgs("Special offer"), WindowArgs("News"),
		WindowArgs("Special offer")}), 3);
	ASSERT_TRUE(browser.Started());

	for (int round = 0; round < kRoundsPerCase; round++) {
		TobrelProgram program(session);
		ASSERT_TRUE(program.Started()) << "round " << round << "\n"
			<< program.Errors();
		// The program's window took the activation; give it back.
		ASSERT_TRUE(browser.Activate()) << "round " << round
			<< (browser.Process().Running() ? "" : ": the stand-in browser has ended");
		size_t mark = browser.LogLines().size();
		ASSERT_TRUE(WaitUntil([&] {
			return browser.LogLinesFrom(mark).size() >= 2 + (size_t)(round % 7);
		}, 20.0)) << "round " << round << ": the watcher does not scan"
			<< (browser.Process().Running() ? "" : " (the stand-in browser has ended)");

		// Both ways of quitting: the window's close, and the application's
		// quit, which asks the window.
		bool asked = round % 2 == 0 ? program.CloseWindow()
			: program.QuitApplication();
		EXPECT_TRUE(asked) << "round " << round;
		std::optional<int> status = program.Process().Wait(30.0);
		ASSERT_TRUE(status.has_value()) << "round " << round << ": no exit";
		ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
			<< "round " << round << ": status " << *status << "\n"
			<< program.Errors();
	}
}

INSTANTIATE_TEST_SUITE_P(Rounds, WatcherQuit, ::testing::Range(0, kCases));

} // namespace
