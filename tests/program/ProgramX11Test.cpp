// The real tobrel with its real window on a private X server: drawn as its
// layout says and carrying the program's icons, started by a click on its
// Start/Stop button, closing a nag window of the stand-in browser, and ended
// by the window manager's close message with status 0.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "Screenshot.h"
#include "TobrelProgram.h"
#include "XvfbServer.h"

namespace {

const uint32_t kBackground = 0xdbdbdb;

// The frames of the status view's children, in window coordinates.
const BRect kChildFrames[] = {BRect(200, 10, 290, 55), BRect(10, 10, 150, 20),
	BRect(10, 25, 150, 35), BRect(5, 65, 95, 115), BRect(120, 85, 295, 95)};
const BRect kHomepage = kChildFrames[4];


CommandResult
Xdotool(const XvfbServer& server, const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {"/usr/bin/xdotool"};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return RunCommand(argv, {"DISPLAY=" + server.Display(), "PATH=/usr/bin:/bin"},
		15.0);
}


// The X window of the status window, once it is mapped; 0 if none is.
uint32_t
FindStatusWindow(const XvfbServer& server)
{
	CommandResult found = Xdotool(server, {"search", "--sync", "--onlyvisible",
		"--name", "^Tobrel Status$"});
	if (found.status != 0)
		return 0;
	return (uint32_t)strtoul(found.out.c_str(), NULL, 10);
}


bool
InsideAnyChild(int x, int y)
{
	for (const BRect& frame : kChildFrames) {
		if (frame.Contains(BPoint(x, y)))
			return true;
	}
	return false;
}


int
CountReddish(const Screenshot& shot, BRect frame)
{
	int count = 0;
	for (int y = (int)frame.top; y <= (int)frame.bottom; y++) {
		for (int x = (int)frame.left; x <= (int)frame.right; x++) {
			uint32_t p = shot.Pixel(x, y);
			int r = p >> 16, g = (p >> 8) & 0xff, b = p & 0xff;
			count += r > g + 50 && r > b + 50;
		}
	}
	return count;
}


int
CountOffBackground(const Screenshot& shot)
{
	int count = 0;
	for (int y = 0; y < shot.Height(); y++) {
		for (int x = 0; x < shot.Width(); x++)
			count += !InsideAnyChild(x, y) && shot.Pixel(x, y) != kBackground;
	}
	return count;
}


// The window's icons as the window manager reads them (_NET_WM_ICON): for
// each, its width, its height and its pixels as ARGB.
std::vector<uint32_t>
WindowIcons(const XvfbServer& server, uint32_t window)
{
	xcb_connection_t* connection = xcb_connect(server.Display().c_str(), NULL);
	const char* name = "_NET_WM_ICON";
	xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, strlen(name), name), NULL);
	std::vector<uint32_t> icons;
	if (atom != NULL) {
		xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
			xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_ANY, 0,
				1 << 16), NULL);
		if (reply != NULL && reply->format == 32) {
			const uint32_t* words = (const uint32_t*)xcb_get_property_value(reply);
			icons.assign(words, words + xcb_get_property_value_length(reply) / 4);
		}
		free(reply);
	}
	free(atom);
	xcb_disconnect(connection);
	return icons;
}


// What the window manager sends when its close button is pressed.
void
SendDeleteWindow(const XvfbServer& server, uint32_t window)
{
	xcb_connection_t* connection = xcb_connect(server.Display().c_str(), NULL);
	auto atom = [&](const char* name) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
			xcb_intern_atom(connection, 0, strlen(name), name), NULL);
		xcb_atom_t value = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
		free(reply);
		return value;
	};
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = atom("WM_PROTOCOLS");
	message.data.data32[0] = atom("WM_DELETE_WINDOW");
	message.data.data32[1] = XCB_CURRENT_TIME;
	xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
	// A round trip before the connection goes: the server may drop what it
	// has not read yet of a client that hangs up.
	free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection),
		NULL));
	xcb_disconnect(connection);
}


void
KeepPicture(const Screenshot& shot, const char* suffix)
{
	// TOBREL_PROGRAM_PNG=/some/prefix keeps the pictures for a person.
	if (const char* prefix = getenv("TOBREL_PROGRAM_PNG"))
		shot.WritePng(std::string(prefix) + suffix);
}

} // namespace


TEST(ProgramX11Test, ClickStartsWatchingANagIsClosedAndCloseEndsTheProgram)
{
	XvfbServer server;
	if (!server.Running())
		GTEST_SKIP() << "Xvfb is not available";
	TestSession session;
	session.Environment().WriteConfigFile("tobrel.config",
		SettingsListingTheBrowser(false));
	session.Environment().WriteConfigFile("wuffer.lst", kSpecialOfferList);

	TobrelProgram program(session, server.Display());
	ASSERT_TRUE(program.Started()) << program.Errors();
	uint32_t window = FindStatusWindow(server);
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(WaitUntil([&] {
		return CountReddish(Screenshot(server.Display(), window), kHomepage) > 60;
	}, 10.0)) << "the window was not drawn";
	Screenshot shown(server.Display(), window);
	KeepPicture(shown, "-shown.png");
	EXPECT_EQ(shown.Width(), 301);
	EXPECT_EQ(shown.Height(), 121);
	EXPECT_EQ(CountOffBackground(shown), 0);
	EXPECT_EQ(program.Label(), "Start Wuffering");

	// The program file's two icons, through the colour map: transparent
	// around the shape, the small browser window's blue title bar.
	std::vector<uint32_t> icons = WindowIcons(server, window);
	ASSERT_EQ(icons.size(), 2 + 32 * 32 + 2 + 16 * 16u);
	EXPECT_EQ(icons[0], 32u);
	EXPECT_EQ(icons[1], 32u);
	const uint32_t* large = &icons[2];
	EXPECT_EQ(large[0], 0u);
	EXPECT_EQ(large[5 * 32 + 10], 0xff0066ccu);
	EXPECT_EQ(icons[2 + 32 * 32], 16u);
	const uint32_t* small = &icons[2 + 32 * 32 + 2];
	EXPECT_EQ(small[0], 0u);
	EXPECT_EQ(small[2 * 16 + 5], 0xff0066ccu);

	BrowserSim browser(session, {"--window", "Special offer", "0", "0", "400",
		"300", "--window", "News", "0", "0", "400", "300"}, 2);
	ASSERT_TRUE(browser.Started());
	snooze(200000);
	EXPECT_EQ(browser.CountWindows(), 2) << "watching before the click";

	CommandResult click = Xdotool(server, {"mousemove", "--sync", "--window",
		std::to_string(window), "245", "32", "click", "1"});
	ASSERT_EQ(click.status, 0) << click.err;
	EXPECT_TRUE(WaitUntil([&] { return program.Label() == "Stop Wuffering"; },
		10.0));
	// The click may have given the program the focus and so made it the
	// active application; the browser is the one to watch.
	ASSERT_TRUE(browser.Activate());
	EXPECT_TRUE(WaitUntil([&] {
		return browser.WindowTitles() == std::vector<std::string>{"News"};
	}, 20.0));
	EXPECT_TRUE(WaitUntil([&] {
		return program.Counter() == "1 Wuffered Windows";
	}, 10.0)) << program.Counter();

	Screenshot counted(server.Display(), window);
	KeepPicture(counted, "-counted.png");
	EXPECT_EQ(CountOffBackground(counted), 0);

	SendDeleteWindow(server, window);
	std::optional<int> status = program.Process().Wait(15.0);
	ASSERT_TRUE(status.has_value()) << "still running after the close";
	EXPECT_TRUE(WIFEXITED(*status)) << *status;
	EXPECT_EQ(WEXITSTATUS(*status), 0) << program.Errors();
}
