// The status window's layout as the tests expect it: where its views stand,
// in the coordinates of its background view (which fills the window), and
// the colours it is drawn in.
#ifndef STATUS_WINDOW_LAYOUT_H
#define STATUS_WINDOW_LAYOUT_H

#include <GraphicsDefs.h>
#include <Rect.h>

class Screenshot;

extern const BRect kStartStopFrame;
extern const BRect kHeadingFrame;
extern const BRect kCounterFrame;
extern const BRect kAboutFrame;
extern const BRect kHomepageFrame;
// The five in the order above.
extern const BRect kStatusChildFrames[5];

// The background wherever no view stands; the homepage line's text.
const rgb_color kPanelGrey = {219, 219, 219, 255};
const rgb_color kHomepageRed = {219, 0, 0, 255};

// Whether the pixel lies in one of the views.
bool InsideAnyStatusChild(int32 x, int32 y);

// Whether the colour (or the pixel 0xRRGGBB) is clearly red: the text of
// the homepage line, even where antialiasing mixes it with the background.
bool IsReddish(rgb_color color);
bool IsReddish(uint32 pixel);
// How many pixels of the frame in the picture are reddish.
int CountReddish(const Screenshot& shot, BRect frame);

#endif // STATUS_WINDOW_LAYOUT_H
