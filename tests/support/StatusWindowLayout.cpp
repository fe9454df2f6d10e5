/*
 * Holds the expected frames and judges points and pixels, with a single rule for red behind both
 * IsReddish forms and CountReddish.
 */
#include "StatusWindowLayout.h"

#include "Screenshot.h"

// A BRect includes its right and bottom edges, so 200 to 290 spans 91 pixels.
const BRect kStartStopFrame(200, 10, 290, 55);
const BRect kHeadingFrame(10, 10, 150, 20);
const BRect kCounterFrame(10, 25, 150, 35);
const BRect kAboutFrame(5, 65, 95, 115);
const BRect kHomepageFrame(120, 85, 295, 95);
const BRect kStatusChildFrames[5] = {kStartStopFrame, kHeadingFrame,
	kCounterFrame, kAboutFrame, kHomepageFrame};


bool
InsideAnyStatusChild(int32 x, int32 y)
{
	for (const BRect& frame : kStatusChildFrames) {
		if (frame.Contains(BPoint(x, y)))
			return true;
	}
	return false;
}


bool
IsReddish(rgb_color color)
{
	// The sums are ints and do not wrap at 255. {219, 110, 110} passes with a lead of 109; grey
	// has none.
	return color.red > color.green + 50 && color.red > color.blue + 50;
}


bool
IsReddish(uint32 pixel)
{
	return IsReddish(rgb_color{(uint8)(pixel >> 16), (uint8)(pixel >> 8),
		(uint8)pixel, 255});
}


int
CountReddish(const Screenshot& shot, BRect frame)
{
	int count = 0;
	for (int y = (int)frame.top; y <= (int)frame.bottom; y++) {
		for (int x = (int)frame.left; x <= (int)frame.right; x++)
			count += IsReddish(shot.Pixel(x, y));
	}
	return count;
}
