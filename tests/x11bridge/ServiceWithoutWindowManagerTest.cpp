// The bridge as the session's service on a display without a window
// manager: the active application follows the input focus, frames are
// where the programs put themselves, and a crowd of hostile clients (a
// thousand windows of one, titles of any bytes, pids that lie, clients
// that come and go) is served and let go without the bridge growing.
#include <gtest/gtest.h>

#include <Roster.h>

#include "ProcessInfo.h"
#include "ScriptingRequests.h"
#include "ServiceTesting.h"
#include "WaitUntil.h"

namespace {

class WithoutWindowManager : public BridgedSessionCase {
protected:
	bool WithWindowManager() const override { return false; }
};


bool
IsValidUtf8(const std::string& text)
{
	size_t i = 0;
	while (i < text.size()) {
		unsigned char byte = text[i];
		size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2
			: (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 0;
		if (length == 0 || i + length > text.size())
			return false;
		for (size_t k = 1; k < length; k++) {
			if (((unsigned char)text[i + k] >> 6) != 0x2)
				return false;
		}
		i += length;
	}
	return true;
}

}	// namespace


TEST_F(WithoutWindowManager, TobrelClosesTheFocusedNagAndLeavesTheOther)
{
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kXmessageSignature,
		"Window rules\r\nTextCondition=Special offer\r\n", true);
	ASSERT_TRUE(tobrel);
	ChildProcess& other = Start(fPrograms->Xmessage("Keep me", "200x100+600+100",
		{ "-bw", "0" }));
	team_id otherTeam = WaitForTeamWithTitle(kXmessageSignature, "Keep me");
	ASSERT_GT(otherTeam, 0);
	EXPECT_EQ(HeyResult({ kXmessageSignature, "count", "Window" }), "1\n");
	EXPECT_EQ(HeyResult({ kXmessageSignature, "get", "Frame", "of", "Window",
		"0" }), "600,100,799,199\n");

	// Without a window manager, the input focus makes a program active.
	ASSERT_TRUE(ActivateOnDisplay(WindowTitled("Keep me")));
	ASSERT_TRUE(WaitUntil([&] { return IsActive(otherTeam); }, 5.0));
	ASSERT_TRUE(WatcherHasPolled(*tobrel));
	EXPECT_TRUE(other.Running());

	ChildProcess& nag = Start(fPrograms->Xmessage("Special offer",
		"320x240+100+100", { "-bw", "0" }));
	ASSERT_GT(WaitForTeamWithTitle(kXmessageSignature, "Special offer"), 0);
	ActivateNag("Special offer");
	EXPECT_TRUE(nag.Wait(15.0).has_value()) << "the nag is still there";
	EXPECT_TRUE(WaitUntil([&] {
		return tobrel->Counter() == "1 Wuffered Windows";
	}, 5.0)) << tobrel->Counter();
	EXPECT_TRUE(other.Running());
}


TEST_F(WithoutWindowManager, HostileClientsAreServedAndLetGo)
{
	// What the bridge holds once it has served a program (its serving
	// pool is made with the first team) and let it go.
	pid_t bridge = BridgePid();
	{
		ChildProcess& first = Start(fPrograms->Xmessage("first", "+10+10"));
		ASSERT_GT(WaitForTeamWithTitle(kXmessageSignature, "first"), 0);
		first.Stop();
		ASSERT_TRUE(WaitUntil([&] {
			return Teams(kXmessageSignature).empty();
		}, 10.0));
	}
	int descriptorsBefore = OpenDescriptors(bridge);
	ASSERT_GT(descriptorsBefore, 0);

	// Every window here is this process's, so each names a process of its
	// own (_NET_WM_PID, which the bridge takes unchecked): one client with a
	// thousand windows.
	auto crowd = std::make_unique<XTestClient>(fServer->Display());
	std::vector<xcb_window_t> windows;
	const uint32_t crowdPid = 3000000;
	for (int i = 0; i < 1000; i++) {
		xcb_window_t window = crowd->CreateWindow(i % 700, i % 500, 20, 20);
		crowd->SetProperty(window, "WM_CLASS", "STRING", std::string("big\0Big\0", 8));
		crowd->SetProperty(window, "_NET_WM_PID", "CARDINAL", 32, &crowdPid, 1);
		crowd->SetProperty(window, "_NET_WM_NAME", "UTF8_STRING",
			"w" + std::to_string(i));
		xcb_map_window(crowd->Connection(), window);
		windows.push_back(window);
	}
	xcb_flush(crowd->Connection());

	// Forty clients of one window each: titles of any bytes and length, two
	// that claim one process, and one that claims this test's own, an
	// application of the platform (nothing is ever sent to a process).
	std::vector<std::unique_ptr<XTestClient>> smalls;
	for (int i = 0; i < 40; i++) {
		smalls.push_back(std::make_unique<XTestClient>(fServer->Display()));
		XTestClient& client = *smalls.back();
		xcb_window_t window = client.CreateWindow(10 * i, 600, 30, 30);
		client.SetProperty(window, "WM_CLASS", "STRING",
			std::string("small\0Small\0", 12));
		std::string title = i == 0 ? std::string(100000, 'x')
			: i == 1 ? std::string("\xff\xfe bad \xc3", 8)
			: "small " + std::to_string(i);
		client.SetProperty(window, "_NET_WM_NAME", "UTF8_STRING", title);
		uint32_t pid = i == 3 ? crowdPid + 3 : i == 4 ? (uint32_t)getpid()
			: crowdPid + 1 + i;
		client.SetProperty(window, "_NET_WM_PID", "CARDINAL", 32, &pid, 1);
		client.Map(window);
	}

	const char* big = "application/x-vnd.x11-big";
	const char* small = "application/x-vnd.x11-small";
	ASSERT_TRUE(WaitUntil([&] {
		return Teams(big).size() == 1 && Teams(small).size() == 39
			&& CountWindows(Teams(big)[0]) == 1000;
	}, 60.0, 0.1)) << Teams(big).size() << " " << Teams(small).size();
	team_id crowdTeam = Teams(big)[0];
	EXPECT_EQ(HeyResult({ std::to_string(crowdTeam), "get", "Title", "of",
		"Window", "999" }), "w999\n");
	for (team_id team : Teams(small)) {
		BMessage request = WindowRequest(B_GET_PROPERTY, "Title", 0);
		BMessage reply;
		ASSERT_EQ(Script(team, request, &reply), B_OK);
		const char* title = "";
		EXPECT_EQ(reply.FindString("result", &title), B_OK);
		EXPECT_LE(strlen(title), 4096u);
		EXPECT_TRUE(IsValidUtf8(title)) << title;
	}
	// The two that claim one process are one program; this process is still
	// itself.
	int32 pairs = 0;
	for (team_id team : Teams(small))
		pairs += CountWindows(team) == 2 ? 1 : 0;
	EXPECT_EQ(pairs, 1);
	app_info self;
	ASSERT_EQ(be_roster->GetAppInfo(getpid(), &self), B_OK);
	EXPECT_STREQ(self.signature, "application/x-vnd.tobrel-bridge-test");

	// All gone: every team leaves the roster after its grace time, and the
	// bridge holds what it held before.
	smalls.clear();
	crowd.reset();
	EXPECT_TRUE(WaitUntil([&] {
		return Teams(big).empty() && Teams(small).empty();
	}, 20.0, 0.05));
	EXPECT_TRUE(WaitUntil([&] {
		return OpenDescriptors(bridge) <= descriptorsBefore;
	}, 10.0)) << OpenDescriptors(bridge) << " against " << descriptorsBefore;
	EXPECT_EQ(BridgePid(), bridge);
}
