// hey through its real command line against a peer application.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"

namespace {

// Runs the hey tool as a child process and judges it by its exit status, standard output and
// standard error. The fixture starts a fresh peer with two windows for each test, and its tests
// address that peer by team number or signature: plain results, whole replies, value forms and
// rejected command lines. The last test stands outside the fixture and drives tobrel itself, so it
// builds its own environment and registrar guard, in the same order.
const char* const kPeerSignature = "application/x-vnd.kits-test-peer";


class HeyTest : public testing::Test {
protected:
	void SetUp() override
	{
		fEnvironment.Apply();
		// The order of the windows matters: the tests expect "Pop-up" at index 1. Its fractional
		// frame shows that coordinates are printed unrounded.
		fPeer = StartProgram(fEnvironment, "scripting_peer", {
			"--window", "Front page", "10,20,310,220",
			"--window", "Pop-up", "0.5,0,100.25,50" });
		fTeam = std::to_string(fPeer->Pid());
		// A failed assertion here keeps the test body from running against a peer that never
		// registered.
		ASSERT_TRUE(WaitForTeam(fPeer->Pid()));
	}

	CommandResult Hey(const std::vector<std::string>& arguments)
	{
		return RunHey(arguments, fEnvironment.ChildEnvironment(), 20.0);
	}

	// Members are destroyed in reverse order: the peer goes first, then the registrar guard, and
	// last the environment the guard was built from.
	TestEnvironment fEnvironment;
	RegistrarGuard fRegistrar{fEnvironment};
	std::unique_ptr<ChildProcess> fPeer;
	std::string fTeam;
};

}	// namespace


TEST_F(HeyTest, PrintsResultsAndTellsByItsStatus)
{
	struct Case {
		std::vector<std::string> arguments;
		int status;
		std::string out;		// -r: the whole output
		bool dropped = false;	// taken without a reply, said on stderr
	} cases[] = {
		{ { "-r", fTeam, "count", "Window" }, 0, "2\n" },
		{ { "-r", kPeerSignature, "get", "Title", "of", "Window", "1" }, 0,
			"Pop-up\n" },
		{ { "-r", fTeam, "get", "Title", "of", "Window", "Front page" }, 0,
			"Front page\n" },
		{ { "-r", fTeam, "get", "Frame", "of", "Window", "1" }, 0,
			"0.5,0,100.25,50\n" },
		{ { "-r", fTeam, "'echo'", "to", "true" }, 0, "" },
		// An error reply, a code the window does not understand.
		{ { "-r", fTeam, "get", "Colour", "of", "Window", "0" }, 1, "" },
		{ { "-r", fTeam, "'zzzz'", "of", "Window", "0" }, 1, "" },
		// Messages taken and let go without an answer: a handler's own
		// code, and one that no handler knows and nobody asked a property
		// of: taken all the same.
		{ { "-r", fTeam, "'drop'" }, 0, "", true },
		{ { fTeam, "'drop'" }, 0, "", true },
		{ { "-r", fTeam, "'zzzz'" }, 0, "", true },
	};
	for (const Case& test : cases) {
		std::string line;
		for (const std::string& argument : test.arguments)
			line += argument + " ";
		SCOPED_TRACE(line);
		CommandResult result = Hey(test.arguments);
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.status, test.status) << result.err;
		EXPECT_EQ(result.out, test.out);
		// Compared both ways: the notice must appear for a dropped message and must be absent for
		// any other case.
		EXPECT_EQ(result.err.find("took the message and sent no reply")
			!= std::string::npos, test.dropped) << result.err;
	}
}


TEST_F(HeyTest, SetsAndShowsTheWholeReply)
{
	CommandResult set = Hey({ fTeam, "set", "Title", "of", "Window", "0", "to",
		"Renamed" });
	EXPECT_EQ(set.status, 0) << set.out << set.err;
	CommandResult get = Hey({ fTeam, "get", "Title", "of", "Window", "0" });
	EXPECT_EQ(get.status, 0);
	EXPECT_NE(get.out.find("result"), std::string::npos) << get.out;
	EXPECT_NE(get.out.find("Renamed"), std::string::npos) << get.out;

	// Values by their form: the peer echoes what it was sent.
	CommandResult echo = Hey({ fTeam, "'echo'", "to", "1,2,3.5,4" });
	// Four numbers with commas arrive as a BRect, a whole number as an int32, and other words as
	// text.
	EXPECT_NE(echo.out.find("BRect(1, 2, 3.5, 4)"), std::string::npos)
		<< echo.out;
	echo = Hey({ fTeam, "'echo'", "to", "-17" });
	EXPECT_NE(echo.out.find("int32(-17)"), std::string::npos) << echo.out;
	echo = Hey({ fTeam, "'echo'", "to", "plain words" });
	EXPECT_NE(echo.out.find("plain words"), std::string::npos) << echo.out;

	CommandResult suites = Hey({ "-r", fTeam, "getsuites", "of", "Window", "0" });
	EXPECT_EQ(suites.status, 0);
	EXPECT_NE(suites.out.find("suite/x-vnd.kits-window\n"), std::string::npos)
		<< suites.out;

	CommandResult quit = Hey({ fTeam, "quit", "Window", "0" });
	EXPECT_EQ(quit.status, 0) << quit.out;
	// Polled, since the window may still be counted just after the quit request is answered; the
	// count falls from 2 to 1.
	EXPECT_TRUE(WaitUntil([&] {
		return Hey({ "-r", fTeam, "count", "Window" }).out == "1\n";
	}, 5.0));
}


TEST_F(HeyTest, FailsWithStatusTwoForWrongWordsOrNoTarget)
{
	struct Case {
		std::vector<std::string> arguments;
	} cases[] = {
		{ { fTeam } },
		{ { fTeam, "frobnicate" } },
		{ { fTeam, "get", "Title", "of" } },
		{ { fTeam, "'echo'", "to" } },
		{ { fTeam, "'echo'", "to", "one", "two" } },
		{ { "application/x-vnd.nobody-runs-this", "count", "Window" } },
		{ { "2147483000", "count", "Window" } },
	};
	for (const Case& test : cases) {
		// The first case has a single argument, so index 1 would be out of bounds there.
		SCOPED_TRACE(test.arguments.size() > 1 ? test.arguments[1]
			: test.arguments[0]);
		CommandResult result = Hey(test.arguments);
		EXPECT_EQ(result.status, 2);
		EXPECT_TRUE(result.out.empty()) << result.out;
		// One line on standard error.
		EXPECT_FALSE(result.err.empty());
		// The first newline must be the last character. With empty output both sides would equal
		// npos, so the emptiness check above is needed too.
		EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
	}
}


// Tobrel's Start/Stop button pressed from the shell: the status window takes
// 'nagb' and answers nothing, and hey counts that as done.
TEST(HeyTobrelTest, ToggleOfWatchingExitsZero)
{
	setenv("KITS_DISPLAY", "offscreen", 1);
	TestEnvironment environment;
	environment.Apply();
	RegistrarGuard registrar(environment);
	const char* const tobrelSignature = "application/x-vnd.kelvorsmidt-Tobrel";
	std::unique_ptr<ChildProcess> tobrel = StartProgram(environment, "tobrel", {});
	ASSERT_TRUE(WaitForTeam(tobrel->Pid()));
	// The arguments are taken by value, so putting the program path in front leaves label intact
	// for its second use.
	auto hey = [&](std::vector<std::string> arguments) {
		arguments.insert(arguments.begin(), BinaryPath("hey"));
		return RunCommand(arguments, environment.ChildEnvironment(), 20.0);
	};
	const std::vector<std::string> label = { "-r", tobrelSignature, "get", "Label",
		"of", "View", "tobrel button", "of", "View", "tobrel status view", "of",
		"Window", "0" };
	// The application registers before it makes its window, so the label may not be readable at
	// once.
	ASSERT_TRUE(WaitUntil([&] { return hey(label).out == "Start Wuffering\n"; }, 10.0));

	CommandResult toggle = hey({ tobrelSignature, "'nagb'", "Window", "0" });
	EXPECT_EQ(toggle.status, 0) << toggle.err;
	EXPECT_EQ(toggle.out, "");
	EXPECT_NE(toggle.err.find("took the message and sent no reply"), std::string::npos)
		<< toggle.err;
	EXPECT_EQ(hey(label).out, "Stop Wuffering\n");

	EXPECT_EQ(hey({ tobrelSignature, "quit", "Window", "0" }).status, 0);
	std::optional<int> status = tobrel->Wait(10.0);
	// An empty status means tobrel had not ended within the limit; stopping here keeps the next
	// line from reading it.
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}
