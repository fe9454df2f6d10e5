// The real tobrel with its real window on a private X server: drawn as its
// layout says and carrying the program's icons, started by a click on its
// Start/Stop button, closing a nag window of the stand-in browser, and ended
// by the window manager's close message with status 0.
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Screenshot.h"
#include "StatusWindowLayout.h"
#include "TobrelProgram.h"
#include "XClient.h"
#include "XvfbServer.h"

namespace {

const uint32_t kBackground = 0xdbdbdb;


int
CountOffBackground(const Screenshot& shot)
{
	int count = 0;
	for (int y = 0; y < shot.Height(); y++) {
		for (int x = 0; x < shot.Width(); x++)
			count += !InsideAnyStatusChild(x, y) && shot.Pixel(x, y) != kBackground;
	}
	return count;
}


// The window's icons as the window manager reads them (_NET_WM_ICON): for
// each, its width, its height and its pixels as ARGB.
std::vector<uint32_t>
WindowIcons(XClient& client, uint32_t window)
{
	uint8_t format = 0;
	std::string bytes = client.Property(window, client.Atom("_NET_WM_ICON"),
		nullptr, &format);
	if (format != 32)
		return {};
	std::vector<uint32_t> icons(bytes.size() / 4);
	memcpy(icons.data(), bytes.data(), icons.size() * 4);
	return icons;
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
	WriteTobrelFiles(session, ListingSettings(false));

	TobrelProgram program(session, TobrelLaunch::OnDisplay(server.Display()));
	ASSERT_TRUE(program.Started()) << program.Errors();
	XClient client(server.Display());
	uint32_t window = client.FindMapped("Tobrel Status", 15.0);
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(WaitUntil([&] {
		return CountReddish(Screenshot(server.Display(), window), kHomepageFrame)
			> 60;
	}, 10.0)) << "the window was not drawn";
	Screenshot shown(server.Display(), window);
	KeepPicture(shown, "-shown.png");
	EXPECT_EQ(shown.Width(), 301);
	EXPECT_EQ(shown.Height(), 121);
	EXPECT_EQ(CountOffBackground(shown), 0);
	EXPECT_EQ(program.Label(), "Start Wuffering");

	// The program file's two icons, through the colour map: transparent
	// around the shape, the small browser window's blue title bar.
	std::vector<uint32_t> icons = WindowIcons(client, window);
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

	BrowserSim browser(session, Concat({WindowArgs("Special offer"),
		WindowArgs("News")}), 2);
	ASSERT_TRUE(browser.Started());
	snooze(200000);
	EXPECT_EQ(browser.CountWindows(), 2) << "watching before the click";

	CommandResult click = server.Xdotool({"mousemove", "--sync", "--window",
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
		return program.CounterThroughHey() == "1 Wuffered Windows";
	}, 10.0)) << program.CounterThroughHey();

	Screenshot counted(server.Display(), window);
	KeepPicture(counted, "-counted.png");
	EXPECT_EQ(CountOffBackground(counted), 0);

	client.SendDeleteWindow(window);
	std::optional<int> status = program.Process().Wait(15.0);
	ASSERT_TRUE(status.has_value()) << "still running after the close";
	EXPECT_TRUE(WIFEXITED(*status)) << *status;
	EXPECT_EQ(WEXITSTATUS(*status), 0) << program.Errors();
}
