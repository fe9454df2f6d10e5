// A quit request to tobrel while its About box is open: the box runs on the
// status window's thread and holds the window's queue, as the status
// window's rules have it. The application's answer to its asker is what
// really happens: it closes the box, the window agrees, the answer is true
// and tobrel ends with status 0.
#include <string>
#include <thread>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "ScriptingRequests.h"
#include "SessionLeftovers.h"
#include "TobrelProgram.h"

TEST(QuitAnswerTest, WithTheAboutBoxOpenTheAnswerIsWhatHappens)
{
	auto session = std::make_unique<TestSession>();
	const TestEnvironment& environment = session->Environment();
	WriteTobrelFiles(*session, ListingSettings(false));
	{
		TobrelProgram tobrel(*session);
		ASSERT_TRUE(tobrel.Started()) << tobrel.Errors();

		// As the About button does; the window answers nothing while the
		// box is open, so nobody waits for it. Sent from a thread of its
		// own: a sender's connection carries its messages in order, and the
		// box holds this one's until it closes.
		std::thread([&] {
			BMessage about(B_ABOUT_REQUESTED);
			about.AddSpecifier("Window", 0);
			EXPECT_EQ(BMessenger(NULL, tobrel.Pid()).SendMessage(&about), B_OK);
		}).join();
		ASSERT_TRUE(WaitUntil([&] { return CountWindows(tobrel.Pid()) == 2; },
			10.0)) << "no About box";

		bigtime_t start = system_time();
		CommandResult quit = RunHey({"-r", kTobrelSignature, "quit"},
			session->ChildEnvironment(), 20.0);
		EXPECT_EQ(quit.status, 0) << quit.err;
		EXPECT_EQ(quit.out, "true\n");
		std::optional<int> status = tobrel.Process().Wait(10.0);
		ASSERT_TRUE(status.has_value()) << "tobrel runs on after saying true";
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
		printf("answered and ended %.0f ms after the request\n",
			(system_time() - start) / 1000.0);
	}
	session->Leave();
	EXPECT_TRUE(NothingLeftBehind(environment));
}
