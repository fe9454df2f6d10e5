// When the registrar starts the bridge: only when it starts in an
// environment with a display that can be opened, unless KITS_X11_BRIDGE=0 or
// KITS_DISPLAY=offscreen; a display that cannot be opened is said once on
// standard error, and no bridge runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <Roster.h>

#include "ChildProcess.h"
#include "ProcessInfo.h"
#include "RegistrarGuard.h"
#include "ServiceTesting.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"
#include "XvfbServer.h"

namespace {

// A display number that no server has here.
std::string
DisplayThatCannotBeOpened()
{
	for (int number = 6543; ; number++) {
		struct stat st;
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		if (stat(socket.c_str(), &st) != 0)
			return ":" + std::to_string(number);
	}
}

}	// namespace


TEST(BridgeStart, OnlyWithADisplayThatCanBeOpened)
{
	ASSERT_TRUE(XPrograms::Installed("/usr/bin/xmessage"));
	struct Case {
		const char* name;
		// Besides DISPLAY: what the registrar's environment has.
		std::vector<std::string> variables;
		bool display;
		bool bridges;
		bool unopenable = false;
	} cases[] = {
		{ "a display", { "KITS_X11_BRIDGE=", "KITS_DISPLAY=" }, true, true },
		{ "KITS_X11_BRIDGE=0", { "KITS_X11_BRIDGE=0", "KITS_DISPLAY=" }, true,
			false },
		{ "KITS_DISPLAY=offscreen", { "KITS_X11_BRIDGE=",
			"KITS_DISPLAY=offscreen" }, true, false },
		{ "no display", { "KITS_X11_BRIDGE=", "KITS_DISPLAY=" }, false, false },
		{ "a display that cannot be opened", { "KITS_X11_BRIDGE=",
			"KITS_DISPLAY=" }, false, false, true },
	};
	for (Case& test : cases) {
		SCOPED_TRACE(test.name);
		XvfbServer server;
		if (!server.Running())
			GTEST_SKIP() << "no Xvfb";
		TestEnvironment environment;
		environment.Apply();
		RegistrarGuard guard(environment);
		XPrograms programs(environment, server.Display());
		auto message = programs.Xmessage("to bridge", "+10+10");

		std::string display = test.display ? server.Display()
			: test.unopenable ? DisplayThatCannotBeOpened() : "";
		std::vector<std::string> variables = test.variables;
		variables.push_back("DISPLAY=" + display);
		std::string errors = environment.Root() + "/registrar.err";
		ChildProcess registrar({ BinaryPath("registrar"), "--no-detach" },
			environment.ChildEnvironment(variables), "", errors);
		ASSERT_TRUE(WaitUntil([&] {
			return RegistrarPid(environment) == registrar.Pid();
		}, 5.0));
		// An application of its own keeps the registrar from ending idle.
		ChildProcess browser({ BinaryPath("browsersim") },
			environment.ChildEnvironment({ "DISPLAY=", "KITS_DISPLAY=offscreen" }));

		auto bridged = [] {
			std::vector<team_id> teams;
			be_roster->GetAppList(kXmessageSignature, &teams);
			return !teams.empty();
		};
		if (test.bridges) {
			EXPECT_TRUE(WaitUntil(bridged, 10.0));
			EXPECT_GT(BridgeProcessOf(registrar.Pid()), 0);
		} else {
			if (test.unopenable) {
				EXPECT_TRUE(WaitUntil([&] {
					return !ReadWholeFile(errors).empty();
				}, 10.0));
			}
			ASSERT_TRUE(WaitUntil([] {
				return be_roster->IsRunning("application/x-vnd.Example-Browser");
			}, 10.0));
			snooze(1000000);
			EXPECT_FALSE(bridged());
			EXPECT_EQ(BridgeProcessOf(registrar.Pid()), -1);
		}
		// Once both have ended: what they said on the way out counts too (a
		// sanitizer's report).
		browser.Stop();
		registrar.Stop();
		std::vector<std::string> said = LinesOf(ReadWholeFile(errors));
		if (test.unopenable) {
			ASSERT_EQ(said.size(), 1u) << ReadWholeFile(errors);
			EXPECT_NE(said[0].find("\"" + display + "\""), std::string::npos)
				<< said[0];
			EXPECT_NE(said[0].find("cannot be opened"), std::string::npos)
				<< said[0];
		} else {
			EXPECT_TRUE(said.empty()) << ReadWholeFile(errors);
		}
	}
}
