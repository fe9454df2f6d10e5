#include "WindowDimensions.h"

#include <climits>
#include <cmath>


WindowDimensions::WindowDimensions(const BRect& frame)
	:
	fWidth(Truncate(frame.right - frame.left)),
	fHeight(Truncate(frame.bottom - frame.top))
{
}


int32
WindowDimensions::Truncate(float value)
{
	// Converting a float outside the int32 range is undefined, so the ends
	// are handled first. 2^31 is exact in a float; every float below -2^31
	// truncates below INT32_MIN.
	if (std::isnan(value))
		return 0;
	if (value >= 2147483648.0f)
		return INT32_MAX;
	if (value < -2147483648.0f)
		return INT32_MIN;
	return (int32)value;
}
