// The bridge as the platform's service on a display that openbox manages,
// with real X programs that nobody here wrote: xmessage, xterm and a Tk
// window are applications of the session that hey, roster, nagcheck and
// tobrel meet as they meet any other; the roster's active application
// follows the window manager's; teams outlive a window manager's restart;
// and the bridge ends with its display and with its registrar.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <Roster.h>

#include "ProcessInfo.h"
#include "RegistrarProtocol.h"
#include "ScriptingRequests.h"
#include "ServiceTesting.h"
#include "WaitUntil.h"

namespace {

const char* const kTitleList = "Window rules\r\nTextCondition=Special offer\r\n";
// The inclusive frame of a 320x240 window has the width 319 and the height
// 239, which a size rule names height first.
const char* const kSizeList = "Window rules\r\nSizeCondition=239\t319\r\n";
const char* const kEveryTitleList = "Window rules\r\nTextCondition=*\r\n";

using WithOpenbox = BridgedSessionCase;


std::string
FrameText(const BRect& frame)
{
	char text[64];
	snprintf(text, sizeof(text), "%g,%g,%g,%g\n", frame.left, frame.top,
		frame.right, frame.bottom);
	return text;
}

}	// namespace


TEST_F(WithOpenbox, XmessageIsAnApplicationThatHeyAndRosterRead)
{
	Start(fPrograms->Xmessage("Special offer", "320x240+100+100", { "-bw", "0" }));
	team_id team = WaitForTeamWithTitle(kXmessageSignature, "Special offer");
	ASSERT_GE(team, kits::kFirstServedTeam) << "no team above every pid";
	xcb_window_t window = WindowTitled("Special offer");
	ASSERT_NE(window, 0u);

	CommandResult roster = Roster();
	EXPECT_NE(roster.out.find(std::to_string(team) + "\t" + kXmessageSignature),
		std::string::npos) << roster.out;

	// As the users type it.
	EXPECT_EQ(HeyResult({ kXmessageSignature, "get", "Title", "of", "Window",
		"0" }), "Special offer\n");
	EXPECT_EQ(HeyResult({ kXmessageSignature, "count", "Window" }), "1\n");
	EXPECT_EQ(HeyResult({ kXmessageSignature, "getsuites", "of", "Window", "0" }),
		"suite/x-vnd.opera-browserwindow\nsuite/x-vnd.kits-window\n"
		"suite/x-vnd.kits-handler\n");
	// The client area inside openbox's frame, inclusive.
	BRect server;
	ASSERT_TRUE(fX->FrameOf(window, &server.left, &server.top, &server.right,
		&server.bottom));
	EXPECT_EQ(server.IntegerWidth(), 319);
	EXPECT_EQ(server.IntegerHeight(), 239);
	EXPECT_EQ(HeyResult({ std::to_string(team), "get", "Frame", "of", "Window",
		"0" }), FrameText(server));
	ASSERT_TRUE(ActivateOnDisplay(window));
	EXPECT_TRUE(WaitUntil([&] { return IsActive(team); }, 5.0));
	EXPECT_EQ(HeyResult({ kXmessageSignature, "get", "Active", "of", "Window",
		"0" }), "true\n");

	// nagcheck runs the watcher's scan dry over it.
	WriteTobrelFiles(*fSession, ListingSettings(false, kXmessageSignature),
		kTitleList);
	CommandResult dry = RunCommand({ BinaryPath("nagcheck"), "--app",
		kXmessageSignature }, fSession->ChildEnvironment());
	EXPECT_EQ(dry.status, 0) << dry.err;
	EXPECT_NE(dry.out.find("close"), std::string::npos) << dry.out;
	EXPECT_NE(dry.out.find("319"), std::string::npos) << dry.out;

	// A window that is not there is the same error as a platform
	// application's, word for word.
	BrowserSim browser(*fSession, { "--window", "Only one", "0", "0", "99",
		"99" }, 1);
	ASSERT_TRUE(browser.Started());
	for (std::vector<std::string> request : {
			std::vector<std::string>{ "get", "Title", "of", "Window", "1" },
			std::vector<std::string>{ "get", "Frame", "of", "Window", "Gone" },
			std::vector<std::string>{ "quit", "Window", "5" } }) {
		std::vector<std::string> bridged = { kXmessageSignature };
		std::vector<std::string> platform = { kBrowserSignature };
		bridged.insert(bridged.end(), request.begin(), request.end());
		platform.insert(platform.end(), request.begin(), request.end());
		CommandResult fromBridge = Hey(bridged);
		CommandResult fromPlatform = Hey(platform);
		EXPECT_EQ(fromBridge.status, 1) << request[3];
		EXPECT_EQ(fromBridge.out, fromPlatform.out);
	}

	// The program itself is never asked to end.
	CommandResult quit = Hey({ kXmessageSignature, "quit" });
	EXPECT_EQ(quit.status, 1) << quit.out;
	EXPECT_TRUE(fProcesses.back()->Running());
}


class TobrelWithOpenbox : public BridgedSessionCase,
	public ::testing::WithParamInterface<const char*> {
};


// The nag (320x240, "Special offer") and the other window (200x100, "Keep
// me") are two xmessages: two applications of one signature.
TEST_P(TobrelWithOpenbox, ClosesTheNagAndLeavesTheOtherWindow)
{
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kXmessageSignature,
		GetParam(), true);
	ASSERT_TRUE(tobrel);

	ChildProcess& other = Start(fPrograms->Xmessage("Keep me", "200x100+600+100",
		{ "-bw", "0" }));
	team_id otherTeam = WaitForTeamWithTitle(kXmessageSignature, "Keep me");
	ASSERT_GT(otherTeam, 0);
	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("Keep me")));
	ASSERT_TRUE(WaitUntil([&] { return IsActive(otherTeam); }, 5.0));
	ASSERT_TRUE(WatcherHasPolled(*tobrel));
	EXPECT_TRUE(other.Running());
	EXPECT_EQ(tobrel->Counter(), "0 Wuffered Windows");

	// The nag shows, the window manager makes it active, and tobrel asks it
	// to close: xmessage ends.
	ChildProcess& nag = Start(fPrograms->Xmessage("Special offer",
		"320x240+100+100", { "-bw", "0" }));
	ActivateNag("Special offer");
	EXPECT_TRUE(nag.Wait(15.0).has_value()) << "the nag is still there";
	EXPECT_TRUE(WaitUntil([&] {
		return tobrel->Counter() == "1 Wuffered Windows";
	}, 5.0)) << tobrel->Counter();

	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("Keep me")));
	ASSERT_TRUE(WaitUntil([&] { return IsActive(otherTeam); }, 5.0));
	ASSERT_TRUE(WatcherHasPolled(*tobrel));
	EXPECT_TRUE(other.Running());
	EXPECT_EQ(HeyResult({ std::to_string(otherTeam), "count", "Window" }), "1\n");
	EXPECT_EQ(tobrel->Counter(), "1 Wuffered Windows");
}

INSTANTIATE_TEST_SUITE_P(Rules, TobrelWithOpenbox,
	::testing::Values(kTitleList, kSizeList),
	[](const ::testing::TestParamInfo<const char*>& info) {
		return std::string(info.param == kTitleList ? "ByTitle" : "BySize");
	});


TEST_F(WithOpenbox, NothingIsClosedWhileWatchingIsStoppedOrAnUnlistedProgramIsActive)
{
	// Every xmessage window is a nag; xterm is not listed.
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kXmessageSignature,
		kEveryTitleList, false);
	ASSERT_TRUE(tobrel);
	ChildProcess& nag = Start(fPrograms->Xmessage("Special offer",
		"320x240+100+100"));
	team_id nagTeam = WaitForTeamWithTitle(kXmessageSignature, "Special offer");
	ASSERT_GT(nagTeam, 0);
	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("Special offer")));
	ASSERT_TRUE(WaitUntil([&] { return IsActive(nagTeam); }, 5.0));
	snooze(1000000);
	EXPECT_TRUE(nag.Running()) << "closed while watching was stopped";

	// An unlisted program is active while tobrel watches: it keeps every
	// window, and the nag behind it stays too.
	ChildProcess& terminal = Start(fPrograms->Start({ "/usr/bin/xterm",
		"-geometry", "80x24+500+300", "-T", "Special offer too" }));
	team_id terminalTeam = WaitForTeamWithTitle(kXtermSignature,
		"Special offer too");
	ASSERT_GT(terminalTeam, 0);
	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("Special offer too")));
	ASSERT_TRUE(WaitUntil([&] { return IsActive(terminalTeam); }, 5.0));
	ASSERT_TRUE(tobrel->PressStartStop());
	ASSERT_TRUE(WatcherHasPolled(*tobrel));
	EXPECT_TRUE(nag.Running());
	EXPECT_TRUE(terminal.Running());
	EXPECT_EQ(HeyResult({ std::to_string(terminalTeam), "count", "Window" }),
		"1\n");
	EXPECT_EQ(tobrel->Counter(), "0 Wuffered Windows");

	ActivateNag("Special offer");
	EXPECT_TRUE(nag.Wait(15.0).has_value()) << "the nag is still there";
	EXPECT_TRUE(terminal.Running());
	EXPECT_TRUE(WaitUntil([&] {
		return tobrel->Counter() == "1 Wuffered Windows";
	}, 5.0)) << tobrel->Counter();
}


// A Tk window whose close handler only writes down when it was asked: it
// is asked again each time it comes back into the list, two seconds after
// the close before, and tobrel counts exactly the closes it asked.
TEST_F(WithOpenbox, AWindowThatIgnoresItsCloseIsAskedOnceEveryTwoSeconds)
{
	const char* const kTkSignature = "application/x-vnd.x11-main.tcl";
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kTkSignature,
		kTitleList, true);
	ASSERT_TRUE(tobrel);
	WishProgram tk(*fPrograms, fSession->Environment(),
		"wm title . {Special offer}\n"
		"wm geometry . 320x240+100+100\n"
		"wm protocol . WM_DELETE_WINDOW {puts [clock milliseconds]; flush stdout}\n");
	xcb_window_t window = WindowTitled("Special offer");
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(ActivateOnDisplay(window));

	// Three closes take four seconds and more; the status window answers
	// all along.
	size_t answers = 0;
	ASSERT_TRUE(WaitUntil([&] {
		if (CounterNumber(tobrel->CounterThroughHey()) >= 0)
			answers++;
		return LinesOf(tk.Output()).size() >= 3;
	}, 30.0, 0.25)) << tk.Output();
	EXPECT_GE(answers, 8u);

	// Right after a close, before the next: tobrel's count is Tk's.
	snooze(300000);
	std::vector<std::string> closes = LinesOf(tk.Output());
	EXPECT_EQ(CounterNumber(tobrel->CounterThroughHey()), (long)closes.size())
		<< tk.Output();
	for (size_t i = 1; i < closes.size(); i++) {
		long long gap = atoll(closes[i].c_str()) - atoll(closes[i - 1].c_str());
		// Two seconds by the bridge's clock; Tk reads its own clock when
		// the message comes, a few milliseconds either way.
		EXPECT_GE(gap, 1950) << tk.Output();
	}
	EXPECT_TRUE(tk.Process().Running());
}


TEST_F(WithOpenbox, TheRostersActiveApplicationFollowsTheWindowManager)
{
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kXmessageSignature,
		kTitleList, false);
	ASSERT_TRUE(tobrel);
	Start(fPrograms->Xmessage("first", "+10+10"));
	Start(fPrograms->Xmessage("second", "+400+10"));
	team_id first = WaitForTeamWithTitle(kXmessageSignature, "first");
	team_id second = WaitForTeamWithTitle(kXmessageSignature, "second");
	ASSERT_GT(first, 0);
	ASSERT_GT(second, 0);
	EXPECT_NE(first, second);

	for (team_id team : { first, second, first }) {
		ASSERT_TRUE(ActivateOnDisplay(WindowTitled(team == first
			? "first" : "second")));
		EXPECT_TRUE(WaitUntil([&] { return IsActive(team); }, 5.0)) << team;
	}
	// The platform's own window, as before.
	ASSERT_TRUE(tobrel->Activate());
	EXPECT_TRUE(WaitUntil([&] { return IsActive(tobrel->Pid()); }, 5.0));
	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("second")));
	EXPECT_TRUE(WaitUntil([&] { return IsActive(second); }, 5.0));

	// None leaves the active application as it was: a title set after it
	// shows that the bridge has read that far.
	uint32_t none = 0;
	fX->SetProperty(fX->Root(), "_NET_ACTIVE_WINDOW", "WINDOW", 32, &none, 1);
	fX->SetProperty(WindowTitled("first"), "_NET_WM_NAME", "UTF8_STRING",
		"read so far");
	xcb_flush(fX->Connection());
	EXPECT_TRUE(WaitUntil([&] {
		return HeyResult({ std::to_string(first), "get", "Title", "of", "Window",
			"0" }) == "read so far\n";
	}, 5.0));
	EXPECT_TRUE(IsActive(second));
}


TEST_F(WithOpenbox, TeamsOutliveAWindowManagersRestart)
{
	Start(fPrograms->Xmessage("stays", "+10+10"));
	team_id team = WaitForTeamWithTitle(kXmessageSignature, "stays");
	ASSERT_GT(team, 0);

	CommandResult restart = RunCommand({ "/usr/bin/openbox", "--restart" },
		fPrograms->Environment(), 10.0);
	ASSERT_EQ(restart.status, 0) << restart.err;
	// Over the restart and a while after it, the roster lists the one team
	// it had.
	bool churned = false;
	WaitUntil([&] {
		churned = churned || Teams(kXmessageSignature) != std::vector<team_id>{ team };
		return churned;
	}, 3.0, 0.002);
	EXPECT_FALSE(churned);
	EXPECT_EQ(HeyResult({ std::to_string(team), "get", "Title", "of", "Window",
		"0" }), "stays\n");
}


TEST_F(WithOpenbox, TheBridgeEndsWithItsDisplayAndTobrelCarriesOn)
{
	// tobrel without a window on the display, so only the bridge needs it.
	WriteTobrelFiles(*fSession, ListingSettings(true, kXmessageSignature),
		kTitleList);
	TobrelProgram tobrel(*fSession);
	ASSERT_TRUE(tobrel.Started());
	Start(fPrograms->Xmessage("bridged", "+10+10"));
	ASSERT_GT(WaitForTeamWithTitle(kXmessageSignature, "bridged"), 0);
	pid_t bridge = BridgePid();
	ASSERT_GT(bridge, 0);

	fExpectedErrors = { "x11bridge: the X server went away" };
	fDisplay->StopWindowManager();
	fServer->Stop();
	EXPECT_TRUE(WaitUntil([&] { return !IsProcessAlive(bridge); }, 10.0));
	EXPECT_TRUE(WaitUntil([&] { return Teams(kXmessageSignature).empty(); },
		5.0));
	EXPECT_EQ(tobrel.CounterThroughHey(), "0 Wuffered Windows");
	EXPECT_TRUE(IsProcessAlive(RegistrarPid(fSession->Environment())));
	EXPECT_TRUE(tobrel.ClosingEndsWithStatusZero(10.0));
}


TEST_F(WithOpenbox, TheBridgeEndsWithItsRegistrarAndTheNextOneBridgesAgain)
{
	Start(fPrograms->Xmessage("bridged", "+10+10"));
	team_id before = WaitForTeamWithTitle(kXmessageSignature, "bridged");
	ASSERT_GT(before, 0);
	pid_t registrar = RegistrarPid(fSession->Environment());
	pid_t bridge = BridgePid();
	ASSERT_GT(bridge, 0);

	kill(registrar, SIGTERM);
	ASSERT_TRUE(WaitUntil([&] { return !IsProcessAlive(registrar); }, 10.0));
	EXPECT_FALSE(IsProcessAlive(bridge));
	// This process's application registers with the registrar it starts,
	// which brings a bridge of its own.
	EXPECT_TRUE(WaitUntil([&] {
		pid_t next = BridgePid();
		return next > 0 && next != bridge;
	}, 15.0));
	EXPECT_GT(WaitForTeamWithTitle(kXmessageSignature, "bridged"), 0);
}
