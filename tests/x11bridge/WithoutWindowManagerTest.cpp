// The bridge on a display without a window manager: the mapped top-level
// windows that are not override-redirect are the ones listed, their frames
// are where they were put, and the active client follows the input focus.
#include <gtest/gtest.h>

#include <cstring>

#include <xcb/xcb.h>

#include "BridgeTesting.h"
#include "RegistrarGuard.h"

using kits::BridgedClient;
using kits::DisplaySnapshot;

namespace {

class WithoutWindowManager : public BridgeCase {};

}	// namespace


TEST_F(WithoutWindowManager, XmessageIsOneClientPerProcessWithItsFrame)
{
	// xmessage sets no _NET_WM_PID: the X server tells its process. The
	// first has no border, so its client area is where it was put.
	auto first = fPrograms->Xmessage("first", "320x240+100+100", { "-bw", "0" });
	auto second = fPrograms->Xmessage("second", "200x100+500+300");
	auto one = WaitForClient(first->Pid());
	auto other = WaitForClient(second->Pid());
	ASSERT_TRUE(one && other);

	EXPECT_EQ(one->signature, "application/x-vnd.x11-xmessage");
	EXPECT_EQ(other->signature, one->signature);
	EXPECT_NE(one->key, other->key);
	EXPECT_EQ(one->pidSource, kits::kPidFromServer);
	EXPECT_EQ(TitlesOf(one.get()), std::vector<std::string>{ "first" });
	EXPECT_EQ(one->windows[0].frame, BRect(100, 100, 419, 339));
	EXPECT_EQ(one->windows[0].frame.IntegerWidth(), 319);
	EXPECT_TRUE(one->windows[0].deletable);
	EXPECT_FALSE(fBridge->Snapshot()->windowManager);

	// Moved and resized by anyone, the window is where the server has it.
	uint32_t window = one->windows[0].window;
	ASSERT_EQ(fPrograms->Xdotool({ "windowsize", std::to_string(window),
		"300", "200" }).status, 0);
	ASSERT_EQ(fPrograms->Xdotool({ "windowmove", std::to_string(window),
		"40", "50" }).status, 0);
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		const BridgedClient* client = snapshot.Find(one->key);
		return client != nullptr && client->windows.size() == 1
			&& client->windows[0].frame == BRect(40, 50, 339, 249);
	}));
}


TEST_F(WithoutWindowManager, ActiveClientFollowsTheFocus)
{
	auto clients = ActivateInTurn("windowfocus");
	ASSERT_FALSE(HasFailure());

	// Focus on no window leaves the active client as it was: a window
	// mapped after it shows that the bridge has read that far.
	xcb_set_input_focus(fX->Connection(), XCB_INPUT_FOCUS_NONE, XCB_NONE,
		XCB_CURRENT_TIME);
	xcb_window_t later = fX->CreateWindow(600, 400, 50, 50);
	fX->Map(later);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.FindWindow(later) != nullptr;
	}));
	EXPECT_EQ(fBridge->Snapshot()->activeClient, clients[0]->key);
}


TEST_F(WithoutWindowManager, OnlyMappedTopLevelWindowsThatAreNotOverrideRedirect)
{
	xcb_window_t shown = fX->CreateWindow(10, 10, 100, 100);
	xcb_window_t menu = fX->CreateWindow(10, 10, 100, 100, true);
	xcb_window_t hidden = fX->CreateWindow(10, 10, 100, 100);
	xcb_window_t shownLater = fX->CreateWindow(10, 10, 100, 100);
	fX->Map(menu);
	fX->Map(shown);
	fX->Map(shownLater);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.FindWindow(shownLater) != nullptr;
	}));
	auto snapshot = fBridge->Snapshot();
	const BridgedClient* client = snapshot->FindWindow(shown);
	ASSERT_NE(client, nullptr);
	EXPECT_EQ(WindowsOf(client), (std::vector<uint32_t>{ shown, shownLater }));
	EXPECT_EQ(snapshot->FindWindow(menu), nullptr);
	EXPECT_EQ(snapshot->FindWindow(hidden), nullptr);

	// Unmapped, a window leaves the list; mapped again, it is back at the
	// place where it was first seen.
	xcb_unmap_window(fX->Connection(), shown);
	fX->Map(hidden);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		const BridgedClient* client = snapshot.FindWindow(hidden);
		return client != nullptr && WindowsOf(client)
			== std::vector<uint32_t>{ shownLater, hidden };
	}));
	fX->Map(shown);
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(shown))
			== std::vector<uint32_t>{ shown, shownLater, hidden };
	}));
}


TEST_F(WithoutWindowManager, PlatformWindowsAreLeftOut)
{
	RegistrarGuard registrar(*fEnvironment);
	auto platform = fPrograms->Start({ BinaryPath("emptywindow") });
	auto xmessage = fPrograms->Xmessage("other", "+400+10");
	ASSERT_TRUE(WaitForClient(xmessage->Pid()));

	// The platform's window, found by its mark from outside.
	xcb_window_t marked = 0;
	ASSERT_TRUE(WaitUntil([&]() {
		xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fX->Connection(),
			xcb_query_tree(fX->Connection(), fX->Root()), NULL);
		if (tree == NULL)
			return false;
		xcb_window_t* children = xcb_query_tree_children(tree);
		for (int i = 0; i < xcb_query_tree_children_length(tree); i++) {
			std::string mark = fX->Property(children[i], fX->Atom("_KITS_TEAM"));
			uint32_t team = 0;
			if (mark.size() == 4)
				memcpy(&team, mark.data(), 4);
			if (team == (uint32_t)platform->Pid())
				marked = children[i];
		}
		free(tree);
		return marked != 0;
	}, 10.0));

	ASSERT_EQ(fPrograms->Xdotool({ "windowfocus", "--sync",
		std::to_string(marked) }).status, 0);
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.activeWindow == marked
			&& snapshot.activeClient == kits::kNoClient
			&& snapshot.activePlatformTeam == platform->Pid();
	}));
	auto snapshot = fBridge->Snapshot();
	EXPECT_EQ(snapshot->FindWindow(marked), nullptr);
	EXPECT_EQ(ClientOfPid(*snapshot, platform->Pid()), nullptr);
	EXPECT_EQ(snapshot->clients.size(), 1u);
	platform->Stop();
}


TEST_F(WithoutWindowManager, TitlesOfXmessageInLatin1AndCompoundText)
{
	// Xt writes WM_NAME as STRING (Latin-1) where it can, else as
	// COMPOUND_TEXT; it writes no _NET_WM_NAME.
	const std::string latin1 = "Gr\xc3\xbc\xc3\x9f" "e";
	const std::string compound = "\xe6\x97\xa5\xe6\x9c\xac \xce\xa9 \xc3\xa9";
	auto first = fPrograms->Xmessage(latin1);
	auto second = fPrograms->Xmessage(compound);
	auto one = WaitForClient(first->Pid());
	auto other = WaitForClient(second->Pid());
	ASSERT_TRUE(one && other);
	EXPECT_EQ(TitlesOf(one.get()), std::vector<std::string>{ latin1 });
	EXPECT_EQ(TitlesOf(other.get()), std::vector<std::string>{ compound });
}


TEST_F(WithoutWindowManager, CloseAsksByDeleteWindowAndTheWindowLeavesAtOnce)
{
	auto xmessage = fPrograms->Xmessage("close me");
	auto client = WaitForClient(xmessage->Pid());
	ASSERT_TRUE(client);
	uint32_t window = client->windows[0].window;

	ASSERT_EQ(fBridge->Bridge().Close(window), B_OK);
	// Out of the list before any event came back.
	auto snapshot = fBridge->Snapshot();
	ASSERT_NE(snapshot->Find(client->key), nullptr);
	EXPECT_TRUE(snapshot->Find(client->key)->windows.empty());
	EXPECT_EQ(fBridge->Bridge().Close(window), B_BAD_INDEX);

	// xmessage ends on WM_DELETE_WINDOW, and its client goes.
	EXPECT_TRUE(xmessage->Wait(10.0).has_value());
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.Find(client->key) == nullptr;
	}));
	EXPECT_EQ(fBridge->Bridge().Close(0x12345), B_BAD_INDEX);
}


// A client that connects after another left gets its resource ids, and so
// its first window the id of the window closed last: that is a new window,
// listed at once and asked at once.
TEST_F(WithoutWindowManager, AWindowWithTheIdOfOneClosedIsNotHeld)
{
	xcb_atom_t deleteWindow = fX->Atom("WM_DELETE_WINDOW");
	auto makeWindow = [&](XTestClient& client) {
		xcb_window_t window = client.CreateWindow(10, 10, 100, 100);
		client.SetProperty(window, "WM_PROTOCOLS", "ATOM", 32, &deleteWindow, 1);
		client.Map(window);
		return window;
	};
	auto first = std::make_unique<XTestClient>(fServer->Display());
	xcb_window_t closed = makeWindow(*first);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.FindWindow(closed) != nullptr;
	}));
	ASSERT_EQ(fBridge->Bridge().Close(closed), B_OK);
	bigtime_t asked = system_time();
	first.reset();

	XTestClient second(fServer->Display());
	xcb_window_t reused = makeWindow(second);
	if (reused != closed)
		GTEST_SKIP() << "the server gave the new client other ids";
	// Long before the two seconds of the old window's hold are over.
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return snapshot.FindWindow(reused) != nullptr;
	}, 1.5));
	EXPECT_LT(system_time() - asked, 1500000);
	EXPECT_EQ(fBridge->Bridge().Close(reused), B_OK);
}


TEST_F(WithoutWindowManager, WindowWithoutDeleteWindowIsNeverSentAClose)
{
	xcb_window_t plain = fX->CreateWindow(10, 10, 100, 100);
	xcb_window_t polite = fX->CreateWindow(200, 10, 100, 100);
	xcb_atom_t deleteWindow = fX->Atom("WM_DELETE_WINDOW");
	fX->SetProperty(polite, "WM_PROTOCOLS", "ATOM", 32, &deleteWindow, 1);
	fX->Map(plain);
	fX->Map(polite);
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return WindowsOf(snapshot.FindWindow(plain))
			== std::vector<uint32_t>{ plain, polite };
	}));
	const kits::BridgedWindow* listed = nullptr;
	fBridge->Snapshot()->FindWindow(plain, &listed);
	EXPECT_FALSE(listed->deletable);

	EXPECT_EQ(fBridge->Bridge().Close(plain), B_NOT_ALLOWED);
	EXPECT_EQ(WindowsOf(fBridge->Snapshot()->FindWindow(plain)),
		(std::vector<uint32_t>{ plain, polite }));
	ASSERT_EQ(fBridge->Bridge().Close(polite), B_OK);

	// The windows' owner (this connection) gets the one close that was
	// asked, and nothing for the other window.
	xcb_client_message_event_t received = {};
	auto isClose = [](const xcb_generic_event_t* event) {
		return (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
	};
	static_assert(sizeof(received) == XTestClient::kEventSize);
	ASSERT_TRUE(fX->WaitForEvent(isClose, 5.0, &received));
	EXPECT_EQ(received.window, polite);
	EXPECT_EQ(received.type, fX->Atom("WM_PROTOCOLS"));
	EXPECT_EQ(received.data.data32[0], deleteWindow);
	EXPECT_FALSE(fX->WaitForEvent(isClose, 0.5));
}
