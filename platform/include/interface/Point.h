// A point of the plane, in 32-bit float coordinates.
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

// Holds two floats by value and adds or subtracts them component by component; equality is exact,
// with no tolerance, so coordinates that differ only by rounding compare unequal, and a NaN never
// equals itself.
class BPoint {
public:
	float x;
	float y;

	constexpr BPoint() : x(0), y(0) {}
	constexpr BPoint(float x, float y) : x(x), y(y) {}

	void Set(float newX, float newY) { x = newX; y = newY; }

	constexpr BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
	constexpr BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
	constexpr bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
	constexpr bool operator!=(const BPoint& other) const { return !(*this == other); }
};

#endif // _POINT_H
