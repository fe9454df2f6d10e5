// What a size value of the list file accepts: one range of widths and one of
// heights, both bounds included. An exact field N accepts [N, N], a range
// field lo-hi accepts [lo + 1, hi - 1]; a range is empty when low > high.
// Bounds are 64 bits, so that lo + 1 and hi - 1 cannot overflow, and a range
// that no field has narrowed accepts every 32-bit dimension.
#ifndef SIZE_RANGES_H
#define SIZE_RANGES_H

#include <cstdint>

#include <SupportDefs.h>

struct SizeRanges {
	struct Range {
		int64 low = INT64_MIN;
		int64 high = INT64_MAX;

		bool Contains(int32 value) const { return low <= value && value <= high; }
		bool IsEmpty() const { return low > high; }
		void Intersect(const Range& other);
	};

	Range width;
	Range height;

	// Inline: the window test asks it for every window.
	bool Contains(int32 width, int32 height) const
	{
		return this->width.Contains(width) && this->height.Contains(height);
	}
	bool IsEmpty() const { return width.IsEmpty() || height.IsEmpty(); }
	void Intersect(const SizeRanges& other);

	// Reads a size value "height<TAB>width" of length bytes; false when it
	// holds no tab. The height field is the bytes before the first tab, the
	// width field all bytes after it.
	static bool Parse(const char* value, int32 length, SizeRanges* ranges);
	// Reads one field: exact, or a range when it holds a "-".
	static Range ParseField(const char* field, int32 length);
};

#endif // SIZE_RANGES_H
