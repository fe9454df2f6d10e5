// A rectangle with inclusive edges, in 32-bit float coordinates: the frame
// (0, 0, 300, 120) covers 301 by 121 pixels. Width() and Height() are the
// differences right - left and bottom - top.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

// Keeps four float edges that nothing here reorders or checks, so right may end up below left;
// IsValid tells. OffsetBy, OffsetTo and InsetBy change the rectangle and return it for chaining,
// while the Copy variants and the operators return a new one.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// An invalid rectangle (right < left), as the kits use for "none".
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b)
		: left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// The cast drops the fraction towards zero: 10.9 gives 10.
	constexpr int32 IntegerWidth() const { return (int32)(right - left); }
	constexpr int32 IntegerHeight() const { return (int32)(bottom - top); }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }

	constexpr bool Contains(BPoint p) const
		{ return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	// Edges are inclusive, so (0, 0, 10, 10) and (10, 0, 20, 10) intersect in the column x = 10.
	constexpr bool Intersects(const BRect& r) const
		{ return IsValid() && r.IsValid() && left <= r.right && r.left <= right
			&& top <= r.bottom && r.top <= bottom; }

	BRect& OffsetBy(float dx, float dy)
		{ left += dx; right += dx; top += dy; bottom += dy; return *this; }
	BRect& OffsetTo(float x, float y)
		{ return OffsetBy(x - left, y - top); }
	// Both sides move, so the width shrinks by 2 * dx: (0, 0, 10, 10) inset by 6 becomes the
	// invalid (6, 6, 4, 4).
	BRect& InsetBy(float dx, float dy)
		{ left += dx; right -= dx; top += dy; bottom -= dy; return *this; }
	constexpr BRect OffsetByCopy(float dx, float dy) const
		{ return BRect(left + dx, top + dy, right + dx, bottom + dy); }
	constexpr BRect InsetByCopy(float dx, float dy) const
		{ return BRect(left + dx, top + dy, right - dx, bottom - dy); }

	// Disjoint rectangles give an invalid result: (0, 0, 10, 10) and (20, 0, 30, 10) give (20, 0,
	// 10, 10).
	constexpr BRect operator&(const BRect& r) const	// intersection
		{ return BRect(left > r.left ? left : r.left, top > r.top ? top : r.top,
			right < r.right ? right : r.right, bottom < r.bottom ? bottom : r.bottom); }
	// Validity is not consulted: a default rectangle joined with (5, 5, 9, 9) gives (0, 0, 9, 9).
	constexpr BRect operator|(const BRect& r) const	// union
		{ return BRect(left < r.left ? left : r.left, top < r.top ? top : r.top,
			right > r.right ? right : r.right, bottom > r.bottom ? bottom : r.bottom); }

	constexpr bool operator==(const BRect& r) const
		{ return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
	constexpr bool operator!=(const BRect& r) const { return !(*this == r); }
};

#endif // _RECT_H
