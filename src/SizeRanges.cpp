/*
 * Turns the text of a size value into inclusive bounds, and narrows such bounds by keeping only
 * what both sides accept.
 */
#include "SizeRanges.h"

#include <algorithm>
#include <cstring>

#include "DecimalField.h"
#include "ListFileKeys.h"


void
SizeRanges::Range::Intersect(const Range& other)
{
	// [1, 10] with [5, 20] leaves [5, 10]; ranges that do not meet, such as [1, 3] with [5, 9],
	// leave low 5 above high 3, which IsEmpty reports.
	low = std::max(low, other.low);
	high = std::min(high, other.high);
}


void
SizeRanges::Intersect(const SizeRanges& other)
{
	width.Intersect(other.width);
	height.Intersect(other.height);
}


bool
SizeRanges::Parse(const char* value, int32 length, SizeRanges* ranges)
{
	const void* tab = memchr(value, kSizeFieldSeparator, (size_t)length);
	if (tab == nullptr)
		return false;
	int32 heightLength = (int32)((const char*)tab - value);
	ranges->height = ParseField(value, heightLength);
	ranges->width = ParseField(value + heightLength + 1,
		length - heightLength - 1);
	return true;
}


SizeRanges::Range
SizeRanges::ParseField(const char* field, int32 length)
{
	Range range;
	const void* dash = memchr(field, kRangeSeparator, (size_t)length);
	if (dash == nullptr) {
		range.low = range.high = DecimalField::Read(field, length);
		return range;
	}
	// Bounds read as 100 and 200 accept 101 to 199; 5 and 6 leave [6, 5], which is empty.
	int32 lowLength = (int32)((const char*)dash - field);
	// Both bounds are excluded.
	range.low = (int64)DecimalField::Read(field, lowLength) + 1;
	range.high = (int64)DecimalField::Read(field + lowLength + 1,
		length - lowLength - 1) - 1;
	return range;
}
