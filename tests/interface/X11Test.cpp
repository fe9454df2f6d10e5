// Windows on a real X server (a private Xvfb): mapped with their title and
// size hints, clicked with xdotool, closed by the window manager's message,
// focused, and painted, also while their thread is busy.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <xcb/xcb.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include "ChildProcess.h"
#include "InterfaceTesting.h"
#include "Screenshot.h"
#include "XClient.h"
#include "XvfbServer.h"

namespace {

// One server for the whole program: the team's display connection is made
// once, at its first window.
XvfbServer* sServer = nullptr;

class XvfbEnvironment : public ::testing::Environment {
public:
	void SetUp() override { sServer = new XvfbServer; }
	void TearDown() override { delete sServer; sServer = nullptr; }
};

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

bool
WaitFor(const std::function<bool()>& condition)
{
	return WaitUntil(condition, 5.0, 0.01);
}

}	// namespace


class X11Test : public InterfaceTest {
protected:
	void SetUp() override
	{
		if (sServer == nullptr || !sServer->Running())
			GTEST_SKIP() << "Xvfb is not available";
		fEnvironment.Apply();
		setenv("DISPLAY", sServer->Display().c_str(), 1);
		unsetenv("KITS_DISPLAY");
		fApplication = new BApplication("application/x-vnd.kits-interface-x11-test");
	}

	void TearDown() override
	{
		delete fApplication;
	}

	XClient fClient{sServer->Display()};
};


TEST_F(X11Test, WindowIsMappedWithTitleFixedSizeAndItsDrawing)
{
	StatusLayout layout = StatusLayout::Make();
	xcb_window_t id = fClient.FindMapped("Tobrel Status");
	ASSERT_NE(id, 0u);

	xcb_atom_t type = XCB_ATOM_NONE;
	EXPECT_EQ(fClient.Property(id, fClient.Atom("_NET_WM_NAME"), &type),
		"Tobrel Status");
	EXPECT_EQ(type, fClient.Atom("UTF8_STRING"));
	std::string hints = fClient.Property(id, XCB_ATOM_WM_NORMAL_HINTS);
	ASSERT_EQ(hints.size(), 18 * 4u);
	const uint32* h = (const uint32*)hints.data();
	EXPECT_NE(h[0] & (1 << 4), 0u);		// minimum size
	EXPECT_NE(h[0] & (1 << 5), 0u);		// maximum size
	EXPECT_EQ(h[5], 301u);
	EXPECT_EQ(h[6], 121u);
	EXPECT_EQ(h[7], 301u);
	EXPECT_EQ(h[8], 121u);
	std::string protocols = fClient.Property(id, fClient.Atom("WM_PROTOCOLS"));
	ASSERT_EQ(protocols.size(), 4u);
	EXPECT_EQ(*(const uint32*)protocols.data(), fClient.Atom("WM_DELETE_WINDOW"));
	// This program carries no icons, so the window names none.
	EXPECT_EQ(fClient.Property(id, fClient.Atom("_NET_WM_ICON")), "");

	// The screen shows what the window drew, where the window stands.
	bool drawn = WaitFor([&] {
		Screenshot screen(sServer->Display());
		return CountReddish(screen, layout.homepage->Frame().OffsetByCopy(100, 80)) > 30;
	});
	EXPECT_TRUE(drawn);
	Screenshot screen(sServer->Display());
	EXPECT_EQ(screen.Pixel(100 + 150, 80 + 50), 0xdbdbdbu);
	EXPECT_EQ(screen.Pixel(100, 80), 0xdbdbdbu);
	EXPECT_EQ(CountReddish(screen, BRect(0, 0, 1023, 767)),
		CountReddish(screen, layout.homepage->Frame().OffsetByCopy(100, 80)));
	Screenshot window(sServer->Display(), id);
	EXPECT_EQ(window.Width(), 301);
	EXPECT_EQ(window.Height(), 121);
	if (const char* path = getenv("INTERFACE_TEST_PNG"))
		screen.WritePng(path);
	QuitWindow(layout.window);
}


TEST_F(X11Test, XdotoolClickInvokesTheButton)
{
	StatusLayout layout = StatusLayout::Make();
	xcb_window_t id = fClient.FindMapped("Tobrel Status");
	ASSERT_NE(id, 0u);
	CommandResult result = sServer->Xdotool({ "mousemove", "--sync", "--window",
		std::to_string(id), "245", "30", "click", "1" });
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(layout.window->WaitFor(1), (std::vector<uint32>{ 'nagb' }));
	QuitWindow(layout.window);
}


TEST_F(X11Test, DeleteWindowMessageAsksTheWindowToQuit)
{
	// A window that declines the first request and agrees to the second.
	struct Reluctant : BWindow {
		std::atomic<int> asked{0};
		Reluctant() : BWindow(BRect(50, 50, 249, 149), "Reluctant",
			B_TITLED_WINDOW, 0) {}
		bool QuitRequested() override { return ++asked > 1; }
	};
	Reluctant* window = new Reluctant;
	window->Show();
	xcb_window_t id = fClient.FindMapped("Reluctant");
	ASSERT_NE(id, 0u);

	fClient.SendDeleteWindow(id);
	EXPECT_TRUE(WaitFor([&] { return window->asked == 1; }));
	EXPECT_EQ(be_app->CountWindows(), 1);
	fClient.SendDeleteWindow(id);
	EXPECT_TRUE(WaitFor([&] { return be_app->CountWindows() == 0; }));
	EXPECT_TRUE(WaitFor([&] { return !fClient.IsViewable(id); }));
}


TEST_F(X11Test, WindowMovedFromOutsideReportsItsNewFrame)
{
	StatusLayout layout = StatusLayout::Make();
	xcb_window_t id = fClient.FindMapped("Tobrel Status");
	ASSERT_NE(id, 0u);
	// As a window manager would, from another connection.
	uint32 position[] = { 240, 170 };
	xcb_configure_window(fClient.Connection(), id,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
	xcb_flush(fClient.Connection());

	auto frame = [&] {
		layout.window->Lock();
		BRect result = layout.window->Frame();
		layout.window->Unlock();
		return result;
	};
	EXPECT_TRUE(WaitFor([&] { return frame() == BRect(240, 170, 540, 290); }))
		<< frame().left << "," << frame().top;
	// Asked through scripting, as any other team would.
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Frame");
	BMessage reply;
	ASSERT_EQ(BMessenger(layout.window).SendMessage(&request, &reply), B_OK);
	BRect scripted;
	EXPECT_EQ(reply.FindRect("result", &scripted), B_OK);
	EXPECT_EQ(scripted, BRect(240, 170, 540, 290));
	QuitWindow(layout.window);
}


TEST_F(X11Test, FocusMakesTheWindowAndItsApplicationActive)
{
	StatusLayout layout = StatusLayout::Make();
	xcb_window_t id = fClient.FindMapped("Tobrel Status");
	ASSERT_NE(id, 0u);
	// Focus to the root first, so the window's own focus is a change.
	xcb_set_input_focus(fClient.Connection(), XCB_INPUT_FOCUS_POINTER_ROOT,
		fClient.Root(), XCB_CURRENT_TIME);
	xcb_flush(fClient.Connection());
	EXPECT_TRUE(WaitFor([&] {
		layout.window->Lock();
		bool active = layout.window->IsActive();
		layout.window->Unlock();
		return !active;
	}));

	CommandResult result = sServer->Xdotool({ "windowfocus", "--sync", std::to_string(id) });
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_TRUE(WaitFor([&] {
		layout.window->Lock();
		bool active = layout.window->IsActive();
		layout.window->Unlock();
		return active;
	}));
	if (fApplication->InitCheck() == B_OK) {
		EXPECT_TRUE(WaitFor([&] {
			app_info info;
			return be_roster->GetActiveAppInfo(&info) == B_OK
				&& info.team == getpid();
		}));
	}
	QuitWindow(layout.window);
}


TEST_F(X11Test, BusyWindowIsRepaintedFromItsLastImage)
{
	StatusLayout layout = StatusLayout::Make();
	xcb_window_t id = fClient.FindMapped("Tobrel Status");
	ASSERT_NE(id, 0u);
	BRect homepage = layout.homepage->Frame().OffsetByCopy(100, 80);
	ASSERT_TRUE(WaitFor([&] {
		return CountReddish(Screenshot(sServer->Display()), homepage) > 30;
	}));

	// The window's thread waits inside a handler, as it does in an alert's
	// Go, while its window is covered and uncovered.
	std::mutex lock;
	std::condition_variable released;
	bool release = false;
	std::atomic<bool> busy{false};
	layout.window->onMessage = [&](BMessage* message) {
		if (message->what != 'busy')
			return;
		busy = true;
		std::unique_lock<std::mutex> guard(lock);
		released.wait(guard, [&] { return release; });
	};
	layout.window->PostMessage('busy');
	ASSERT_TRUE(WaitFor([&] { return busy.load(); }));

	xcb_connection_t* c = fClient.Connection();
	xcb_window_t cover = xcb_generate_id(c);
	uint32 values[] = { 0x000000, 1 };
	xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, fClient.Root(), 90, 70,
		330, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
		XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
	xcb_map_window(c, cover);
	xcb_flush(c);
	EXPECT_TRUE(WaitFor([&] {
		return Screenshot(sServer->Display()).Pixel(250, 130) == 0;
	}));
	xcb_destroy_window(c, cover);
	xcb_flush(c);
	EXPECT_TRUE(WaitFor([&] {
		Screenshot screen(sServer->Display());
		return screen.Pixel(250, 130) == 0xdbdbdbu
			&& CountReddish(screen, homepage) > 30;
	}));

	{
		std::lock_guard<std::mutex> guard(lock);
		release = true;
	}
	released.notify_all();
	QuitWindow(layout.window);
}


TEST_F(X11Test, ProgramWithIconsGivesThemToItsWindows)
{
	ChildProcess peer({ BinaryPath("interface_icon_peer") },
		fEnvironment.ChildEnvironment({ "DISPLAY=" + sServer->Display(),
			"KITS_DISPLAY=x11" }));
	xcb_window_t id = fClient.FindMapped("Icon Peer");
	ASSERT_NE(id, 0u);
	std::string property = fClient.Property(id, fClient.Atom("_NET_WM_ICON"));
	// Each icon: width, height, then its pixels as ARGB through the colour
	// map; the large one first.
	ASSERT_EQ(property.size(), (2 + 32 * 32 + 2 + 16 * 16) * 4u);
	const uint32* icon = (const uint32*)property.data();
	EXPECT_EQ(icon[0], 32u);
	EXPECT_EQ(icon[1], 32u);
	const uint32* large = icon + 2;
	EXPECT_EQ(large[0], 0u);						// transparent edge
	EXPECT_EQ(large[1 * 32 + 1], 0xffff0000u);		// red left half
	EXPECT_EQ(large[5 * 32 + 20], 0xffffff00u);		// yellow right half
	const uint32* small = large + 32 * 32;
	EXPECT_EQ(small[0], 16u);
	EXPECT_EQ(small[1], 16u);
	EXPECT_EQ(small[2 + 3 * 16 + 2], 0xffff0000u);
	peer.Stop();
}
