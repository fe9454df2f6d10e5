/*
 * Maps colours to eight-bit indices and back through one fixed table of 256 entries, and answers
 * the fixed colours of the interface. The table is built on the first call of system_colors, and
 * index_for_color searches that same table, so both directions agree.
 */
#include <GraphicsDefs.h>

#include <climits>

namespace {

const int kCubeLevels = 6;
const int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;	// 216
const int kGreyCount = 255 - kCubeSize;							// 39

struct ColorMap {
	rgb_color entries[256];

	ColorMap()
	{
		for (int r = 0; r < kCubeLevels; r++) {
			for (int g = 0; g < kCubeLevels; g++) {
				for (int b = 0; b < kCubeLevels; b++) {
					entries[36 * r + 6 * g + b] = rgb_color{ (uint8)(51 * r),
						(uint8)(51 * g), (uint8)(51 * b), 255 };
				}
			}
		}
		// Spreads the greys evenly from black to white with a rounded division: step 0 gives 0,
		// step 19 gives (4845 + 19) / 38 = 128 and step 38 gives 255.
		for (int i = 0; i < kGreyCount; i++) {
			uint8 level = (uint8)((i * 255 + (kGreyCount - 1) / 2) / (kGreyCount - 1));
			entries[kCubeSize + i] = rgb_color{ level, level, level, 255 };
		}
		entries[B_TRANSPARENT_8_BIT] = B_TRANSPARENT_COLOR;
	}
};

}	// namespace


const rgb_color*
system_colors()
{
	static const ColorMap map;
	return map.entries;
}


uint8
index_for_color(rgb_color color)
{
	const rgb_color* map = system_colors();
	int best = 0;
	int bestDistance = INT_MAX;
	// Stops before 255, so the transparent entry is not picked. Alpha is ignored, and a tie keeps
	// the lower index: white gives 215 from the cube, not the grey at 254.
	for (int i = 0; i < 255; i++) {
		int dr = (int)map[i].red - color.red;
		int dg = (int)map[i].green - color.green;
		int db = (int)map[i].blue - color.blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return (uint8)best;
}


rgb_color
ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return rgb_color{ 219, 219, 219, 255 };
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
			return rgb_color{ 0, 0, 0, 255 };
		case B_CONTROL_BACKGROUND_COLOR:
			return rgb_color{ 232, 232, 232, 255 };
		case B_CONTROL_BORDER_COLOR:
			return rgb_color{ 96, 96, 96, 255 };
		case B_CONTROL_HIGHLIGHT_COLOR:
			return rgb_color{ 102, 152, 203, 255 };
		case B_SHADOW_COLOR:
			return rgb_color{ 152, 152, 152, 255 };
		case B_SHINE_COLOR:
			return rgb_color{ 255, 255, 255, 255 };
		case B_DOCUMENT_BACKGROUND_COLOR:
			return rgb_color{ 255, 255, 255, 255 };
	}
	return rgb_color{ 0, 0, 0, 255 };
}
