// The bridge on a display that openbox manages: the windows of
// _NET_CLIENT_LIST, their client areas inside openbox's frames, the active
// client following _NET_ACTIVE_WINDOW, polite closes that a program may
// ignore, and a window manager that starts, restarts and dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include <xcb/xcb.h>

#include "BridgeTesting.h"

using kits::BridgedClient;
using kits::DisplaySnapshot;

namespace {

class WithWindowManager : public BridgeCase {
protected:
	void SetUp() override
	{
		BridgeCase::SetUp();
		if (!IsSkipped() && !HasFatalFailure())
			StartWindowManager();
	}

	// Every listed window of the client stands where the server has it.
	bool FramesAsTheServerHasThem(const BridgedClient* client)
	{
		if (client == nullptr || client->windows.empty())
			return false;
		for (const kits::BridgedWindow& window : client->windows) {
			if (window.frame != ServerFrame(window.window))
				return false;
		}
		return true;
	}
};

// A Tk program whose main window does nothing when asked to close but
// write down when it was asked.
const char* const kIgnoringClose =
	"wm title . main\n"
	"wm geometry . 200x100+10+10\n"
	"wm protocol . WM_DELETE_WINDOW {puts [clock milliseconds]; flush stdout}\n"
	"update\n";

std::vector<long long>
Numbers(const std::string& text)
{
	std::vector<long long> numbers;
	std::istringstream in(text);
	long long number;
	while (in >> number)
		numbers.push_back(number);
	return numbers;
}

}	// namespace


TEST_F(WithWindowManager, FramesAreClientAreasInsideTheDecorations)
{
	auto xmessage = fPrograms->Xmessage("nag", "320x240+100+100", { "-bw", "0" });
	auto xterm = fPrograms->Start({ "/usr/bin/xterm", "-geometry", "80x24+300+200",
		"-T", "terminal" });
	auto message = WaitForClient(xmessage->Pid());
	auto terminal = WaitForClient(xterm->Pid());
	ASSERT_TRUE(message && terminal);

	EXPECT_EQ(terminal->signature, "application/x-vnd.x11-xterm");
	EXPECT_EQ(terminal->pidSource, kits::kPidFromWindow);	// xterm sets it
	EXPECT_EQ(TitlesOf(terminal.get()), std::vector<std::string>{ "terminal" });

	// openbox puts its frame at (100, 100): the client area lies inside,
	// below the title bar.
	uint32_t window = message->windows[0].window;
	BRect frame = message->windows[0].frame;
	EXPECT_EQ(frame, ServerFrame(window));
	EXPECT_EQ(frame.IntegerWidth(), 319);
	EXPECT_EQ(frame.IntegerHeight(), 239);
	EXPECT_GT(frame.top, 100);
	EXPECT_TRUE(FramesAsTheServerHasThem(terminal.get()));

	// openbox moves its frame, and the client inside with it; a resize
	// reaches the client itself.
	ASSERT_EQ(fPrograms->Xdotool({ "windowmove", std::to_string(window),
		"400", "300" }).status, 0);
	ASSERT_EQ(fPrograms->Xdotool({ "windowsize", std::to_string(window),
		"250", "150" }).status, 0);
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		const BridgedClient* client = snapshot.Find(message->key);
		return FramesAsTheServerHasThem(client)
			&& client->windows[0].frame.IntegerWidth() == 249
			&& client->windows[0].frame.left >= 400;
	}));
}


TEST_F(WithWindowManager, ActiveClientFollowsTheWindowManagersActivation)
{
	// The test sees every property event of the root from here on.
	fX->Select(fX->Root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
	fX->Sync();
	xcb_atom_t activeAtom = fX->Atom("_NET_ACTIVE_WINDOW");
	// Changes of what came before (openbox's probe window) are told first.
	fBridge->WaitUntilToldOfLatest();
	size_t earlier = fBridge->Changes().size();
	auto clients = ActivateInTurn("windowactivate");
	ASSERT_FALSE(HasFailure());

	// Each change of the active window names the time of the property
	// event behind it, as any other connection saw that event. That is
	// mostly the change of _NET_ACTIVE_WINDOW; when openbox activates a new
	// window before it lists it, the activation shows only with the change
	// of _NET_CLIENT_LIST that lists the window, and that event's time is
	// the one named.
	std::vector<uint32_t> propertyTimes;
	int activeEvents = 0;
	fX->WaitForEvent([&](const xcb_generic_event_t* event) {
		auto property = (const xcb_property_notify_event_t*)event;
		if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
			&& property->window == fX->Root()) {
			propertyTimes.push_back(property->time);
			if (property->atom == activeAtom)
				activeEvents++;
		}
		return false;
	}, 0.2);
	EXPECT_GE(activeEvents, 3);
	ASSERT_FALSE(propertyTimes.empty());
	int activations = 0;
	std::vector<kits::DisplayChange> changes = fBridge->Changes();
	// The server's time now, after every change above.
	uint32_t zero = 0;
	fX->SetProperty(fX->Root(), "_KITS_TEST_STAMP", "CARDINAL", 32, &zero, 1);
	xcb_atom_t stampAtom = fX->Atom("_KITS_TEST_STAMP");
	uint32_t now = 0;
	ASSERT_TRUE(fX->WaitForEvent([&](const xcb_generic_event_t* event) {
		auto property = (const xcb_property_notify_event_t*)event;
		if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY
			|| property->atom != stampAtom)
			return false;
		now = property->time;
		return true;
	}, 5.0));
	for (size_t i = earlier; i < changes.size(); i++) {
		const kits::DisplayChange& change = changes[i];
		if (change.after->activeWindow == change.before->activeWindow)
			continue;
		activations++;
		// An activation that the bridge could show only once it had read
		// the new window itself names an event of that window, which this
		// connection does not see: its time lies within the activations.
		bool rootEvent = std::find(propertyTimes.begin(), propertyTimes.end(),
			change.eventTime) != propertyTimes.end();
		EXPECT_TRUE(rootEvent || (change.eventTime >= propertyTimes.front()
			&& change.eventTime <= now)) << change.eventTime << " not in "
			<< propertyTimes.front() << " to " << now;
		EXPECT_GT(change.eventReceived, 0);
	}
	EXPECT_GE(activations, 3);

	// _NET_ACTIVE_WINDOW None leaves the active client as it was; a title
	// set after it shows that the bridge has read that far.
	uint32_t none = 0;
	fX->SetProperty(fX->Root(), "_NET_ACTIVE_WINDOW", "WINDOW", 32, &none, 1);
	fX->SetProperty(clients[1]->windows[0].window, "_NET_WM_NAME",
		"UTF8_STRING", "read so far");
	xcb_flush(fX->Connection());
	ASSERT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return TitlesOf(snapshot.Find(clients[1]->key))
			== std::vector<std::string>{ "read so far" };
	}));
	EXPECT_EQ(fBridge->Snapshot()->activeClient, clients[0]->key);
}


TEST_F(WithWindowManager, WindowsOfOneProcessInTheOrderFirstSeen)
{
	WishProgram wish(*fPrograms, *fEnvironment, kIgnoringClose
		+ std::string("toplevel .b; wm title .b b; update\n"
			"toplevel .c; wm title .c c; update\n"));
	auto client = WaitForClient(wish.Pid(), 3);
	ASSERT_TRUE(client);
	// Tk sets no _NET_WM_PID: its windows are grouped by what the X server
	// says of their connection's process.
	EXPECT_EQ(client->pidSource, kits::kPidFromServer);
	EXPECT_EQ(TitlesOf(client.get()), (std::vector<std::string>{ "main", "b", "c" }));
	EXPECT_EQ(fBridge->Snapshot()->clients.size(), 1u);

	wish.Run("destroy .b");
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return TitlesOf(snapshot.Find(client->key))
			== std::vector<std::string>{ "main", "c" };
	}));
	wish.Run("toplevel .d; wm title .d d; wm title .c {c renamed}");
	EXPECT_TRUE(fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
		return TitlesOf(snapshot.Find(client->key))
			== std::vector<std::string>{ "main", "c renamed", "d" };
	}));
}


TEST_F(WithWindowManager, IgnoredCloseIsAskedOnceEveryTwoSecondsAndReturnsToItsPlace)
{
	WishProgram wish(*fPrograms, *fEnvironment, kIgnoringClose
		+ std::string("toplevel .b; wm title .b b; update\n"));
	auto client = WaitForClient(wish.Pid(), 2);
	ASSERT_TRUE(client);
	uint32_t main = client->windows[0].window;
	uint32_t other = client->windows[1].window;

	// A watcher that closes the window at index 0 whenever it sees it.
	std::vector<bigtime_t> asked;
	bigtime_t start = system_time();
	while (system_time() - start < 4500000) {
		auto snapshot = fBridge->Snapshot();
		const BridgedClient* listed = snapshot->Find(client->key);
		ASSERT_NE(listed, nullptr);
		if (WindowsOf(listed) == std::vector<uint32_t>{ main, other }) {
			ASSERT_EQ(fBridge->Bridge().Close(main), B_OK);
			asked.push_back(system_time());
			// The next look at index 0 sees the other window.
			EXPECT_EQ(WindowsOf(fBridge->Snapshot()->Find(client->key)),
				std::vector<uint32_t>{ other });
			EXPECT_EQ(fBridge->Bridge().Close(main), B_BAD_INDEX);
		} else
			ASSERT_EQ(WindowsOf(listed), std::vector<uint32_t>{ other });
		snooze(5000);
	}
	ASSERT_GE(asked.size(), 2u);
	EXPECT_LE(asked.size(), 3u);
	for (size_t i = 1; i < asked.size(); i++)
		EXPECT_GE(asked[i] - asked[i - 1], kits::CloseHolds::kHoldTime);

	// Tk saw each close once, never two within the time (its clock reads
	// in milliseconds, and delivery may be a little later or earlier).
	std::vector<long long> logged;
	EXPECT_TRUE(WaitUntil([&]() {
		logged = Numbers(wish.Output());
		return logged.size() >= asked.size();
	}, 5.0));
	EXPECT_EQ(logged.size(), asked.size());
	for (size_t i = 1; i < logged.size(); i++)
		EXPECT_GE(logged[i] - logged[i - 1], 1950) << i;
	EXPECT_TRUE(wish.Process().Running());
}


TEST_F(WithWindowManager, WindowManagerRestartedAndKilled)
{
	auto xmessage = fPrograms->Xmessage("message", "+300+300");
	WishProgram wish(*fPrograms, *fEnvironment, kIgnoringClose
		+ std::string("toplevel .b; wm title .b b; update\n"));
	auto message = WaitForClient(xmessage->Pid());
	auto tk = WaitForClient(wish.Pid(), 2);
	ASSERT_TRUE(message && tk);
	std::vector<uint32_t> order = WindowsOf(tk.get());

	auto settled = [&](bool windowManager) {
		return fBridge->WaitFor([&](const DisplaySnapshot& snapshot) {
			const BridgedClient* tkClient = snapshot.Find(tk->key);
			return snapshot.windowManager == windowManager
				&& WindowsOf(tkClient) == order
				&& FramesAsTheServerHasThem(tkClient)
				&& FramesAsTheServerHasThem(snapshot.Find(message->key));
		}, 15.0);
	};
	// openbox starts its new self in place of the old, which destroys its
	// windows on the way out.
	fX->Select(fX->Root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
	CommandResult restart = RunCommand({ "/usr/bin/openbox", "--restart" },
		fPrograms->Environment());
	ASSERT_EQ(restart.status, 0) << restart.err;
	ASSERT_TRUE(fX->WaitForEvent([](const xcb_generic_event_t* event) {
		return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
	}, 10.0));
	EXPECT_TRUE(settled(true)) << "after the restart";

	// Killed, it leaves the windows on the root, where they stay listed.
	fWindowManager->Signal(SIGKILL);
	fWindowManager->Wait(5.0);
	EXPECT_TRUE(settled(false)) << "without a window manager";

	StartWindowManager();
	EXPECT_TRUE(settled(true)) << "with a new window manager";
	EXPECT_EQ(fBridge->Snapshot()->clients.size(), 2u);
}
