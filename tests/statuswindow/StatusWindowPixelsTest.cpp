// What the status window draws on the offscreen display, with the expected
// colours worked out from its layout: the grey background wherever no view
// stands, the red homepage line within its frame, the dark frame of the
// default button.
#include <algorithm>
#include <cstdlib>

#include <Font.h>
#include <View.h>

#include "AboutText.h"
#include "StatusWindowLayout.h"
#include "StatusWindowTesting.h"
#include "WindowPixels.h"

using kits::WindowPixels;

namespace {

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
			if (!InsideAnyStatusChild(x, y) && pixels.At(x, y) != kPanelGrey) {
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
			EXPECT_TRUE(kHomepageFrame.Contains(BPoint(x, y))) << x << ", " << y;
			red++;
			rightmostRed = std::max(rightmostRed, x);
		}
	}
	EXPECT_GT(red, 60);
	// The whole line is drawn: it ends short of the frame's right edge
	// instead of being cut there.
	EXPECT_LT(rightmostRed, (int32)kHomepageFrame.right - 1);
	EXPECT_LE(be_plain_font->StringWidth(kHomepageLine), kHomepageFrame.Width());
}


TEST_F(StatusWindowTest, StartStopButtonIsDrawnAsTheDefaultButton)
{
	NagWindow* window = MakeWindow();
	WindowPixels pixels(window);

	// The default button's ring is dark all round; the About button's
	// own edge, drawn the ordinary way, is lighter.
	int defaultRing = BrightestOfRing(pixels, kStartStopFrame);
	int ordinaryEdge = BrightestOfRing(pixels, kAboutFrame);
	EXPECT_LT(defaultRing, 80);
	EXPECT_GT(ordinaryEdge, defaultRing + 20);
	// Inside the ring the button face is lighter than the background.
	BPoint middle((kStartStopFrame.left + kStartStopFrame.right) / 2,
		kStartStopFrame.top + 6);
	EXPECT_GT(Brightness(pixels.At((int32)middle.x, (int32)middle.y)),
		Brightness(kPanelGrey));
}
