// roster through its real command line: the running applications with the
// active one marked, never itself, and never a registrar of its own.
#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

namespace {

const char* const kTobrel = "application/x-vnd.kelvorsmidt-Tobrel";
const char* const kBrowser = "application/x-vnd.Example-Browser";


class RosterTest : public testing::Test {
protected:
	void SetUp() override
	{
		setenv("KITS_DISPLAY", "offscreen", 1);
		fEnvironment.Apply();
	}

	CommandResult Roster()
	{
		return RunCommand({ BinaryPath("roster") }, fEnvironment.ChildEnvironment());
	}

	TestEnvironment fEnvironment;
	RegistrarGuard fRegistrar{fEnvironment};
};

}	// namespace


TEST_F(RosterTest, WithoutARegistrarExitsTwoAndStartsNone)
{
	CommandResult result = Roster();
	EXPECT_EQ(result.status, 2);
	EXPECT_EQ(result.out, "");
	EXPECT_NE(result.err.find("no registrar runs"), std::string::npos) << result.err;
	EXPECT_EQ(RegistrarPid(fEnvironment), -1);
}


TEST_F(RosterTest, ListsTobrelAndTheBrowserWithTheActiveOne)
{
	std::unique_ptr<ChildProcess> tobrel = StartProgram(fEnvironment, "tobrel", {});
	ASSERT_TRUE(WaitForTeam(tobrel->Pid()));
	std::string tobrelLine = std::to_string(tobrel->Pid()) + "\t" + kTobrel;
	// Its status window, shown, makes it the active application.
	ASSERT_TRUE(WaitUntil([&] {
		return Roster().out == tobrelLine + "\tactive\n";
	}, 10.0)) << Roster().out;

	// The browser's windows make it the active one.
	std::unique_ptr<ChildProcess> browser = StartProgram(fEnvironment,
		"browsersim", { "--window", "News", "0", "0", "400", "300" });
	std::string browserLine = std::to_string(browser->Pid()) + "\t" + kBrowser;
	std::string expected = tobrelLine + "\n" + browserLine + "\tactive\n";
	ASSERT_TRUE(WaitUntil([&] { return Roster().out == expected; }, 10.0))
		<< Roster().out;
	CommandResult result = Roster();
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.err, "");

	// Closing the status window ends tobrel, which leaves the list.
	ASSERT_EQ(RunCommand({ BinaryPath("hey"), kTobrel, "quit", "Window", "0" },
		fEnvironment.ChildEnvironment()).status, 0);
	EXPECT_TRUE(tobrel->Wait(10.0).has_value());
	EXPECT_TRUE(WaitUntil([&] {
		return Roster().out == browserLine + "\tactive\n";
	}, 10.0)) << Roster().out;
}
