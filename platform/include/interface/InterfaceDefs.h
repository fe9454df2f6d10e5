// Constants of the interface kit: how views follow their parent's size, view
// flags, alignment, keys, mouse buttons, modifiers and font properties.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

// Resizing modes: which edges of its parent a view keeps its distance to.
// One horizontal choice (low nibble) combined with one vertical choice.
enum {
	B_FOLLOW_NONE = 0x00,
	B_FOLLOW_LEFT = 0x01,
	B_FOLLOW_RIGHT = 0x02,
	B_FOLLOW_LEFT_RIGHT = 0x03,
	B_FOLLOW_H_CENTER = 0x04,
	B_FOLLOW_TOP = 0x10,
	B_FOLLOW_BOTTOM = 0x20,
	B_FOLLOW_TOP_BOTTOM = 0x30,
	B_FOLLOW_V_CENTER = 0x40,
	B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags. They sit above the resizing-mode bits, so the two may share a
// word without clashing.
enum {
	B_WILL_DRAW = 0x01000000,
	B_PULSE_NEEDED = 0x02000000,
	B_NAVIGABLE = 0x04000000,
	B_FRAME_EVENTS = 0x08000000,
	B_FULL_UPDATE_ON_RESIZE = 0x10000000,
	B_NAVIGABLE_JUMP = 0x20000000,
};

enum alignment {
	B_ALIGN_LEFT = 0,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER,
};

// Bytes of B_KEY_DOWN messages ("bytes") for keys that are not characters.
enum {
	B_BACKSPACE = 0x08,
	B_TAB = 0x09,
	B_ENTER = 0x0a,
	B_RETURN = 0x0a,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_SPACE = 0x20,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_INSERT = 0x05,
	B_FUNCTION_KEY = 0x10,
};

// Mouse buttons ("buttons" of mouse messages).
enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Modifier keys ("modifiers" of key and mouse messages).
enum {
	B_SHIFT_KEY = 0x0001,
	B_COMMAND_KEY = 0x0002,
	B_CONTROL_KEY = 0x0004,
	B_CAPS_LOCK = 0x0008,
	B_OPTION_KEY = 0x0040,
};

// Font faces. Several may be combined; B_REGULAR_FACE stands alone.
enum {
	B_ITALIC_FACE = 0x01,
	B_UNDERSCORE_FACE = 0x02,
	B_NEGATIVE_FACE = 0x04,
	B_OUTLINED_FACE = 0x08,
	B_STRIKEOUT_FACE = 0x10,
	B_BOLD_FACE = 0x20,
	B_REGULAR_FACE = 0x40,
};

// Font properties, as masks of which properties a call sets.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x01,
	B_FONT_SIZE = 0x02,
	B_FONT_SHEAR = 0x04,
	B_FONT_ROTATION = 0x08,
	B_FONT_SPACING = 0x10,
	B_FONT_ENCODING = 0x20,
	B_FONT_FACE = 0x40,
	B_FONT_FLAGS = 0x80,
	B_FONT_ALL = 0xff,
};

#endif // _INTERFACE_DEFS_H
