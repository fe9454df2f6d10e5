// Colours and the platform's colour map.
//
// rgb_color is four 8-bit channels (red, green, blue, alpha). A view colour
// whose alpha is 0 counts as transparent: the view is not filled before it
// draws.
//
// The colour map has 256 entries: indices 0 to 215 are a 6 x 6 x 6 colour
// cube (index = 36 * r + 6 * g + b, each level one of 0, 51, 102, 153, 204,
// 255), 216 to 254 a ramp of 39 greys from black to white, and 255
// (B_TRANSPARENT_8_BIT) is transparent. Icons are bitmaps of such indices,
// one byte a pixel.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
		{ red = r; green = g; blue = b; alpha = a; return *this; }

	constexpr bool operator==(const rgb_color& other) const
		{ return red == other.red && green == other.green
			&& blue == other.blue && alpha == other.alpha; }
	constexpr bool operator!=(const rgb_color& other) const
		{ return !(*this == other); }
};

// An 8 by 8 pattern of the two drawing colours: a set bit (row by row, the
// most significant bit leftmost) takes the high colour, a clear one the low.
struct pattern {
	uint8 data[8];
};

const pattern B_SOLID_HIGH = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
const pattern B_SOLID_LOW = { { 0, 0, 0, 0, 0, 0, 0, 0 } };
const pattern B_MIXED_COLORS = { { 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55 } };

// A view colour that leaves the view unfilled.
const rgb_color B_TRANSPARENT_COLOR = { 0, 0, 0, 0 };

// The colour map index that stands for "no pixel".
const uint8 B_TRANSPARENT_8_BIT = 0xff;

// The platform's colour map: 256 entries, as described above.
const rgb_color* system_colors();

// The index of the colour map entry nearest to the colour (alpha is
// ignored; transparent is never chosen).
uint8 index_for_color(rgb_color color);

// Standard colours of the interface.
enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_PANEL_TEXT_COLOR,
	B_CONTROL_BACKGROUND_COLOR,
	B_CONTROL_BORDER_COLOR,
	B_CONTROL_HIGHLIGHT_COLOR,
	B_SHADOW_COLOR,
	B_SHINE_COLOR,
	B_DOCUMENT_BACKGROUND_COLOR,
	B_DOCUMENT_TEXT_COLOR,
};

rgb_color ui_color(color_which which);

#endif // _GRAPHICS_DEFS_H
