// A window's width and height as the window rules see them: right - left and
// bottom - top, each difference truncated toward zero to a 32-bit signed
// integer (299.9 gives 299, -0.5 gives 0).
//
// The frame comes from another application, so its coordinates may be
// anything: a difference that is not a number gives 0, and one beyond the
// 32-bit range gives the largest or smallest 32-bit value.
#ifndef WINDOW_DIMENSIONS_H
#define WINDOW_DIMENSIONS_H

#include <Rect.h>
#include <SupportDefs.h>

class WindowDimensions {
public:
	explicit WindowDimensions(const BRect& frame);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }

	// The float truncated toward zero, NaN as 0, saturated to 32 bits.
	static int32 Truncate(float value);

private:
	int32 fWidth;
	int32 fHeight;
};

#endif // WINDOW_DIMENSIONS_H
