// What a window shows, for tests: a copy of the image its views were last
// drawn into (the window's content area, 1:1), and that image as a PNG.
#ifndef _KITS_WINDOW_PIXELS_H
#define _KITS_WINDOW_PIXELS_H

#include <vector>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BWindow;

namespace kits {

class WindowPixels {
public:
	// With drawPending, the window is locked and whatever waits to be drawn
	// is drawn first; without, the last image is read as the display would
	// show it, even while the window's thread is busy. Empty (0 by 0) when
	// the window has drawn nothing yet.
	explicit WindowPixels(BWindow* window, bool drawPending = true);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	// Opaque colours; outside the image, B_TRANSPARENT_COLOR.
	rgb_color At(int32 x, int32 y) const;

	status_t WritePng(const char* path) const;

private:
	int32 fWidth = 0;
	int32 fHeight = 0;
	std::vector<uint32> fPixels;	// 0x00rrggbb, row by row
};

}	// namespace kits

#endif // _KITS_WINDOW_PIXELS_H
