// What the status window draws on the offscreen display, with the expected
// colours worked out from its layout: the grey background wherever no view
// stands, the red homepage line within its frame, the dark frame of the
// default button.
#include <algorithm>
#include <cstdlib>

#include <Font.h>
#include <View.h>

#include "AboutText.h"
#include "StatusWindowTesting.h"
#include "WindowPixels.h"

using kits::WindowPixels;

namespace {

const rgb_color kBackground = {219, 219, 219, 255};

// The frames of the background view's children, in its coordinates.
const BRect kStartStop(200, 10, 290, 55);
const BRect kAbout(5, 65, 95, 115);
const BRect kHomepage(120, 85, 295, 95);
const BRect kChildFrames[] = {kStartStop, BRect(10, 10, 150, 20),
	BRect(10, 25, 150, 35), kAbout, kHomepage};


bool
InsideAnyChild(int32 x, int32 y)
{
	for (const BRect& frame : kChildFrames) {
		if (frame.Contains(BPoint(x, y)))
			return true;
	}
	return false;
}


bool
IsReddish(rgb_color c)
{
	return c.red > c.green + 50 && c.red > c.blue + 50;
}


int
Brightness(rgb_color c)
{
	return (c.red + c.green + c.blue) / 3;
}


// The brightest pixel of the rectangle's outermost ring, corners left out
// (buttons round them off): low only when the whole ring is dark.
int
BrightestOfRing(const WindowPixels& pixels, BRect frame)
{
	int brightest = 0;
	auto look = [&](int32 x, int32 y) {
		brightest = std::max(brightest, Brightness(pixels.At(x, y)));
	};
	for (int32 x = (int32)frame.left + 2; x <= (int32)frame.right - 2; x++) {
		look(x, (int32)frame.top);
		look(x, (int32)frame.bottom);
	}
	for (int32 y = (int32)frame.top + 2; y <= (int32)frame.bottom - 2; y++) {
		look((int32)frame.left, y);
		look((int32)frame.right, y);
	}
	return brightest;
}

} // namespace


TEST_F(StatusWindowTest, BackgroundFillsEverythingOutsideTheViews)
{
	NagWindow* window = MakeWindow();
	WindowPixels pixels(window);
	ASSERT_EQ(pixels.Width(), 301);
	ASSERT_EQ(pixels.Height(), 121);
	if (const char* path = getenv("STATUSWINDOW_PNG"))
		pixels.WritePng(path);

	int wrong = 0;
	for (int32 y = 0; y < pixels.Height(); y++) {
		for (int32 x = 0; x < pixels.Width(); x++) {
			if (!InsideAnyChild(x, y) && pixels.At(x, y) != kBackground) {
				if (wrong++ < 5)
					ADD_FAILURE() << "(" << x << ", " << y << ") is not the background";
			}
		}
	}
	EXPECT_EQ(wrong, 0);
}


TEST_F(StatusWindowTest, HomepageLineIsRedWithinItsFrameAndFitsIt)
{
	NagWindow* window = MakeWindow();
	WindowPixels pixels(window);

	int red = 0;
	int32 rightmostRed = -1;
	for (int32 y = 0; y < pixels.Height(); y++) {
		for (int32 x = 0; x < pixels.Width(); x++) {
			if (!IsReddish(pixels.At(x, y)))
				continue;
			EXPECT_TRUE(kHomepage.Contains(BPoint(x, y))) << x << ", " << y;
			red++;
			rightmostRed = std::max(rightmostRed, x);
		}
	}
	EXPECT_GT(red, 60);
	// The whole line is drawn: it ends short of the frame's right edge
	// instead of being cut there.
	EXPECT_LT(rightmostRed, (int32)kHomepage.right - 1);
	EXPECT_LE(be_plain_font->StringWidth(kHomepageLine), kHomepage.Width());
}


TEST_F(StatusWindowTest, StartStopButtonIsDrawnAsTheDefaultButton)
{
	NagWindow* window = MakeWindow();
	WindowPixels pixels(window);

	// The default button's ring is dark all round; the About button's
	// own edge, drawn the ordinary way, is lighter.
	int defaultRing = BrightestOfRing(pixels, kStartStop);
	int ordinaryEdge = BrightestOfRing(pixels, kAbout);
	EXPECT_LT(defaultRing, 80);
	EXPECT_GT(ordinaryEdge, defaultRing + 20);
	// Inside the ring the button face is lighter than the background.
	BPoint middle((kStartStop.left + kStartStop.right) / 2, kStartStop.top + 6);
	EXPECT_GT(Brightness(pixels.At((int32)middle.x, (int32)middle.y)),
		Brightness(kBackground));
}
