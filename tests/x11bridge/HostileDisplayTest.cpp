// Whatever X clients do, the bridge keeps going: titles and classes of any
// bytes and any length, pids that lie, a thousand windows, windows that
// vanish while the bridge asks about them, and an X server that goes away.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "BridgeTesting.h"
#include "PropertyText.h"

using kits::BridgedClient;
using kits::DisplaySnapshot;

namespace {

class HostileDisplay : public BridgeCase {
protected:
	// Maps the windows and waits until the bridge lists the last of them.
	bool MapAll(const std::vector<xcb_window_t>& windows, double seconds = 20.0)
	{
		for (xcb_window_t window : windows)
			xcb_map_window(fX->Connection(), window);
		xcb_flush(fX->Connection());
		return fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
			return snapshot.FindWindow(windows.back()) != nullptr;
		}, seconds);
	}

	void ManyWindows(int count);
};

const std::string kReplacement = "\xef\xbf\xbd";

}	// namespace


TEST_F(HostileDisplay, TitlesOfAnyBytesAndLength)
{
	struct Case {
		const char* what;
		const char* netName;		// _NET_WM_NAME (UTF8_STRING), or NULL
		const char* nameType;		// type of WM_NAME, or NULL
		std::string name;
		std::string title;
	};
	std::string huge;
	for (int i = 0; i < 512 * 1024; i++)
		huge += "\xc3\xa9";		// 1 MiB of é
	std::string bound;
	for (size_t i = 0; i < kits::PropertyText::kMaxBytes / 2; i++)
		bound += "\xc3\xa9";
	const Case cases[] = {
		{ "UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 UTF-8", NULL, "",
			"Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 UTF-8" },
		{ "Latin-1", NULL, "STRING", "caf\xe9", "caf\xc3\xa9" },
		{ "_NET_WM_NAME first", "net", "STRING", "old", "net" },
		{ "invalid UTF-8", "a\xff\xc3(b", NULL, "", "a" + kReplacement + kReplacement + "(b" },
		{ "invalid UTF-8 in WM_NAME", NULL, "UTF8_STRING", "x\xed\xa0\x80",
			"x" + kReplacement + kReplacement + kReplacement },
		{ "huge", huge.c_str(), NULL, "", bound },
		{ "COMPOUND_TEXT", NULL, "COMPOUND_TEXT", "\x1b-F\xd9\xe1", "\xce\xa9\xce\xb1" },
		{ "no title at all", NULL, NULL, "", "" },
	};
	std::vector<xcb_window_t> windows;
	for (const Case& c : cases) {
		xcb_window_t window = fX->CreateWindow(10, 10, 50, 50);
		if (c.netName != NULL)
			fX->SetProperty(window, "_NET_WM_NAME", "UTF8_STRING", c.netName);
		if (c.nameType != NULL)
			fX->SetProperty(window, "WM_NAME", c.nameType, c.name);
		windows.push_back(window);
	}
	ASSERT_TRUE(MapAll(windows));
	auto snapshot = fBridge->Snapshot();
	const BridgedClient* client = snapshot->FindWindow(windows[0]);
	ASSERT_NE(client, nullptr);
	ASSERT_EQ(client->windows.size(), windows.size());
	for (size_t i = 0; i < windows.size(); i++) {
		EXPECT_EQ(client->windows[i].window, windows[i]);
		EXPECT_EQ(client->windows[i].title, cases[i].title) << cases[i].what;
	}

	// Titles that change are followed; without _NET_WM_NAME, WM_NAME
	// counts.
	fX->SetProperty(windows[0], "_NET_WM_NAME", "UTF8_STRING", "changed");
	xcb_delete_property(fX->Connection(), windows[2], fX->Atom("_NET_WM_NAME"));
	xcb_flush(fX->Connection());
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		std::vector<std::string> titles = TitlesOf(snapshot.FindWindow(windows[0]));
		return titles.size() == windows.size() && titles[0] == "changed"
			&& titles[2] == "old";
	}));
}


TEST_F(HostileDisplay, ClassesAndPidsOfAnyKind)
{
	struct Case {
		uint32_t pid;			// _NET_WM_PID, 0 for none
		std::string wmClass;	// WM_CLASS, empty for none
		const char* signature;
	};
	const Case cases[] = {
		{ 900001, std::string("app\0My App/2\0", 13), "application/x-vnd.x11-my-app-2" },
		{ 900002, std::string("app\0\0", 5), "application/x-vnd.x11-unknown" },
		{ 900003, "", "application/x-vnd.x11-unknown" },
		// A second window that claims the first one's process joins it,
		// whatever its class.
		{ 900001, std::string("b\0Other\0", 8), "application/x-vnd.x11-my-app-2" },
	};
	std::vector<xcb_window_t> windows;
	for (const Case& c : cases) {
		xcb_window_t window = fX->CreateWindow(10, 10, 50, 50);
		if (c.pid != 0)
			fX->SetProperty(window, "_NET_WM_PID", "CARDINAL", 32, &c.pid, 1);
		if (!c.wmClass.empty())
			fX->SetProperty(window, "WM_CLASS", "STRING", c.wmClass);
		windows.push_back(window);
	}
	ASSERT_TRUE(MapAll(windows));
	auto snapshot = fBridge->Snapshot();
	EXPECT_EQ(snapshot->clients.size(), 3u);
	for (size_t i = 0; i < windows.size(); i++) {
		const BridgedClient* client = snapshot->FindWindow(windows[i]);
		ASSERT_NE(client, nullptr) << i;
		EXPECT_EQ(client->pid, (pid_t)cases[i].pid);
		EXPECT_EQ(client->pidSource, kits::kPidFromWindow);
		EXPECT_EQ(client->signature, cases[i].signature) << i;
	}
	EXPECT_EQ(WindowsOf(snapshot->FindWindow(windows[0])),
		(std::vector<uint32_t>{ windows[0], windows[3] }));

	// A pid that changes moves the window to the client of that pid.
	uint32_t moved = 900003;
	fX->SetProperty(windows[3], "_NET_WM_PID", "CARDINAL", 32, &moved, 1);
	xcb_flush(fX->Connection());
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(windows[2]))
			== std::vector<uint32_t>{ windows[2], windows[3] };
	}));
}


void
HostileDisplay::ManyWindows(int count)
{
	std::vector<xcb_window_t> windows;
	for (int i = 0; i < count; i++) {
		xcb_window_t window = fX->CreateWindow(i % 700, i % 500, 20, 20);
		fX->SetProperty(window, "_NET_WM_NAME", "UTF8_STRING",
			"window " + std::to_string(i));
		windows.push_back(window);
	}
	ASSERT_TRUE(MapAll(windows, 60.0));
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(windows[0])) == windows;
	}, 60.0));
	auto snapshot = fBridge->Snapshot();
	const BridgedClient* client = snapshot->FindWindow(windows[0]);
	EXPECT_EQ(client->windows[count - 1].title,
		"window " + std::to_string(count - 1));
	EXPECT_EQ(client->windows[count - 1].frame, ServerFrame(windows[count - 1]));

	// Every second one destroyed: the rest keep their order.
	std::vector<xcb_window_t> left;
	for (size_t i = 0; i < windows.size(); i++) {
		if (i % 2 == 0)
			xcb_destroy_window(fX->Connection(), windows[i]);
		else
			left.push_back(windows[i]);
	}
	xcb_flush(fX->Connection());
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(left[0])) == left
			&& snapshot.trackedWindows == left.size();
	}, 60.0));
}


TEST_F(HostileDisplay, ThousandWindows)
{
	ManyWindows(1000);
}


// openbox itself takes a long while to manage a thousand windows at once
// (a minute of its processor time): here fewer show the bridge following
// _NET_CLIENT_LIST at scale.
TEST_F(HostileDisplay, HundredsOfWindowsOfAWindowManager)
{
	StartWindowManager();
	ManyWindows(200);
}


TEST_F(HostileDisplay, WindowsThatVanishWhileTheBridgeAsks)
{
	xcb_window_t stays = fX->CreateWindow(10, 10, 50, 50);
	fX->Map(stays);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.FindWindow(stays) != nullptr;
	}));
	// Windows that are gone before, during or after the bridge's requests
	// about them: mapped and destroyed at once, renamed on the way out,
	// taken into another window, or destroyed a little later.
	xcb_window_t parent = fX->CreateWindow(300, 300, 100, 100);
	for (int round = 0; round < 300; round++) {
		xcb_window_t window = fX->CreateWindow(round % 500, 20, 30, 30);
		fX->Map(window);
		switch (round % 4) {
			case 0:
				break;
			case 1:
				fX->SetProperty(window, "_NET_WM_NAME", "UTF8_STRING", "going");
				break;
			case 2:
				xcb_reparent_window(fX->Connection(), window, parent, 0, 0);
				break;
			case 3:
				fX->Sync();
				break;
		}
		xcb_destroy_window(fX->Connection(), window);
		if (round % 16 == 0)
			xcb_flush(fX->Connection());
	}
	xcb_destroy_window(fX->Connection(), parent);
	xcb_window_t last = fX->CreateWindow(10, 10, 50, 50);
	fX->Map(last);
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(stays))
				== std::vector<uint32_t>{ stays, last }
			&& snapshot.trackedWindows == 2;
	}, 20.0));
	EXPECT_FALSE(fBridge->Ended(0).has_value());
}


TEST_F(HostileDisplay, ServerThatGoesAwayEndsTheBridge)
{
	auto xmessage = fPrograms->Xmessage("left behind");
	auto client = WaitForClient(xmessage->Pid());
	ASSERT_TRUE(client);
	fX.reset();
	fServer->Stop();
	std::optional<status_t> status = fBridge->Ended(10.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_EQ(*status, kits::X11Bridge::kDisplayLost);
	EXPECT_EQ(fBridge->Bridge().Close(client->windows[0].window),
		kits::X11Bridge::kDisplayLost);
}
