/*
 * Paints the four alert pictures pixel by pixel from simple geometry, one byte of colour map index
 * per pixel. The first call of IconFor() paints the whole set into one heap block; later calls
 * just pick a pointer into it. Shapes are tested at pixel centres, hence the 0.5 added to x and y,
 * and pixels outside them keep the transparent index.
 */
#include "AlertIcons.h"

#include <cmath>
#include <cstring>

#include <GraphicsDefs.h>

namespace kits {

namespace {

const int32 kSize = AlertIcons::kSize;

uint8
Ink(uint8 r, uint8 g, uint8 b)
{
	return index_for_color(rgb_color{ r, g, b, 255 });
}

struct IconSet {
	uint8 idea[kSize * kSize];
	uint8 info[kSize * kSize];
	uint8 warning[kSize * kSize];
	uint8 stop[kSize * kSize];
};

// Whether (x, y) lies in the glass of the bulb: a round top and a neck
// narrowing towards the base.
bool
InGlass(float x, float y)
{
	float dx = x - 15.5f;
	float dy = y - 11.5f;
	if (dx * dx + dy * dy <= 10.0f * 10.0f)
		return true;
	// The half width shrinks from 7.5 at y = 17 to 4.2 at y = 23. The neck overlaps the lower part
	// of the circle, so the outline has no gap where the two meet.
	if (y >= 17 && y <= 23) {
		float halfWidth = 7.5f - (y - 17) * 0.55f;
		return std::fabs(dx) <= halfWidth;
	}
	return false;
}

}	// namespace


void
AlertIcons::DrawIdea(uint8* bits)
{
	memset(bits, B_TRANSPARENT_8_BIT, kSize * kSize);
	const uint8 outline = Ink(102, 102, 0);
	const uint8 glass = Ink(255, 255, 102);
	const uint8 shade = Ink(255, 204, 51);
	const uint8 shine = Ink(255, 255, 255);
	const uint8 metal = Ink(204, 204, 204);
	const uint8 groove = Ink(128, 128, 128);
	const uint8 tip = Ink(51, 51, 51);
	const uint8 filament = Ink(255, 102, 0);

	for (int32 y = 0; y < kSize; y++) {
		for (int32 x = 0; x < kSize; x++) {
			float cx = x + 0.5f;
			float cy = y + 0.5f;
			if (!InGlass(cx, cy))
				continue;
			// A pixel of the glass belongs to the outline if a direct neighbour lies outside;
			// diagonal neighbours do not count.
			bool edge = !InGlass(cx - 1, cy) || !InGlass(cx + 1, cy)
				|| !InGlass(cx, cy - 1) || !InGlass(cx, cy + 1);
			uint8 ink = glass;
			float hx = cx - 11.5f;
			float hy = cy - 7.5f;
			if (hx * hx + hy * hy <= 6.0f)
				ink = shine;
			else if (cx - 15.5f + cy - 11.5f > 7.0f)
				ink = shade;
			bits[y * kSize + x] = edge ? outline : ink;
		}
	}
	// The filament: a small zigzag in the neck.
	for (int32 x = 13; x <= 18; x++)
		bits[(x % 2 == 0 ? 15 : 16) * kSize + x] = filament;
	for (int32 y = 17; y <= 22; y++) {
		bits[y * kSize + 13] = filament;
		bits[y * kSize + 18] = filament;
	}
	// The screw base, its grooves and the contact below it.
	for (int32 y = 24; y <= 28; y++) {
		for (int32 x = 11; x <= 20; x++)
			bits[y * kSize + x] = (y % 2 == 0) ? metal : groove;
	}
	for (int32 x = 13; x <= 18; x++)
		bits[29 * kSize + x] = tip;
	for (int32 x = 14; x <= 17; x++)
		bits[30 * kSize + x] = tip;
}


void
AlertIcons::DrawSign(uint8* bits, alert_type type)
{
	memset(bits, B_TRANSPARENT_8_BIT, kSize * kSize);
	uint8 face = type == B_STOP_ALERT ? Ink(204, 0, 0)
		: type == B_WARNING_ALERT ? Ink(255, 204, 0) : Ink(51, 102, 204);
	uint8 edge = Ink(51, 51, 51);
	uint8 mark = type == B_WARNING_ALERT ? Ink(0, 0, 0) : Ink(255, 255, 255);
	for (int32 y = 0; y < kSize; y++) {
		for (int32 x = 0; x < kSize; x++) {
			float dx = x + 0.5f - 16;
			float dy = y + 0.5f - 16;
			float distance = std::sqrt(dx * dx + dy * dy);
			// On row 16, column 2 lies about 13.5 from the centre and gets the edge ink; column 3,
			// at about 12.5, gets the face.
			if (distance <= 14)
				bits[y * kSize + x] = distance > 13 ? edge : face;
		}
	}
	// "i" for information, "!" for the others.
	bool info = type == B_INFO_ALERT;
	// Dot and bar swap places between the two marks, yet both marks fill rows 7 to 24.
	int32 dotTop = info ? 7 : 21;
	int32 barTop = info ? 12 : 7;
	int32 barBottom = info ? 24 : 18;
	for (int32 y = barTop; y <= barBottom; y++) {
		for (int32 x = 14; x <= 17; x++)
			bits[y * kSize + x] = mark;
	}
	for (int32 y = dotTop; y <= dotTop + 3; y++) {
		for (int32 x = 14; x <= 17; x++)
			bits[y * kSize + x] = mark;
	}
}


const uint8*
AlertIcons::IconFor(alert_type type)
{
	// The language runs this initializer once, even if several threads ask for their first icon
	// together. The set is not freed, so the returned pointers stay valid as long as the process.
	static const IconSet& icons = *[] {
		IconSet* set = new IconSet;
		DrawIdea(set->idea);
		DrawSign(set->info, B_INFO_ALERT);
		DrawSign(set->warning, B_WARNING_ALERT);
		DrawSign(set->stop, B_STOP_ALERT);
		return set;
	}();
	switch (type) {
		case B_IDEA_ALERT: return icons.idea;
		case B_INFO_ALERT: return icons.info;
		case B_WARNING_ALERT: return icons.warning;
		case B_STOP_ALERT: return icons.stop;
		case B_EMPTY_ALERT: break;
	}
	return NULL;
}

}	// namespace kits
