/*
 * Turns a key event into bytes in two steps: BytesFor looks the keycode up in the table that Load
 * copied from the server and settles Shift and Caps Lock, then BytesForKeysym translates the
 * keysym. fLock guards the table, which Load may replace at any time.
 */
#include "X11Keyboard.h"

#include <cstdlib>

#include <InterfaceDefs.h>

namespace kits {

namespace {

// Encodes one code point: 0xe9 becomes the two bytes c3 a9. Surrogates and values above 0x10ffff
// give an empty string.
std::string
Utf8(uint32 codePoint)
{
	std::string bytes;
	if (codePoint < 0x80) {
		bytes.push_back((char)codePoint);
	} else if (codePoint < 0x800) {
		bytes.push_back((char)(0xc0 | (codePoint >> 6)));
		bytes.push_back((char)(0x80 | (codePoint & 0x3f)));
	} else if (codePoint < 0x10000) {
		if (codePoint >= 0xd800 && codePoint <= 0xdfff)
			return "";
		bytes.push_back((char)(0xe0 | (codePoint >> 12)));
		bytes.push_back((char)(0x80 | ((codePoint >> 6) & 0x3f)));
		bytes.push_back((char)(0x80 | (codePoint & 0x3f)));
	} else if (codePoint <= 0x10ffff) {
		bytes.push_back((char)(0xf0 | (codePoint >> 18)));
		bytes.push_back((char)(0x80 | ((codePoint >> 12) & 0x3f)));
		bytes.push_back((char)(0x80 | ((codePoint >> 6) & 0x3f)));
		bytes.push_back((char)(0x80 | (codePoint & 0x3f)));
	}
	return bytes;
}

struct KeysymCode {
	uint32 keysym;
	char code;
};

// Keys that type a kits key code rather than a character.
const KeysymCode kSpecialKeys[] = {
	{ 0xff08, B_BACKSPACE }, { 0xff09, B_TAB }, { 0xfe20, B_TAB },
	{ 0xff0d, B_ENTER }, { 0xff8d, B_ENTER }, { 0xff1b, B_ESCAPE },
	{ 0xff50, B_HOME }, { 0xff51, B_LEFT_ARROW }, { 0xff52, B_UP_ARROW },
	{ 0xff53, B_RIGHT_ARROW }, { 0xff54, B_DOWN_ARROW }, { 0xff55, B_PAGE_UP },
	{ 0xff56, B_PAGE_DOWN }, { 0xff57, B_END }, { 0xff63, B_INSERT },
	{ 0xffff, B_DELETE }, { 0xff80, B_SPACE },
};

}	// namespace


void
X11Keyboard::Load(xcb_connection_t* connection)
{
	const xcb_setup_t* setup = xcb_get_setup(connection);
	xcb_keycode_t first = setup->min_keycode;
	// X keycodes lie between 8 and 255, so there are at most 248 and the count fits.
	uint8 count = setup->max_keycode - setup->min_keycode + 1;
	xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
		connection, xcb_get_keyboard_mapping(connection, first, count), NULL);
	// Without an answer the previous table stays in use.
	if (reply == NULL)
		return;
	xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
	int length = xcb_get_keyboard_mapping_keysyms_length(reply);

	// Locked only once the reply is here, so that a lookup never waits for the server.
	std::lock_guard<std::mutex> guard(fLock);
	fKeysyms.assign(keysyms, keysyms + length);
	fMinKeycode = first;
	fPerKeycode = reply->keysyms_per_keycode;
	free(reply);
}


std::string
X11Keyboard::BytesFor(xcb_keycode_t keycode, uint16 state)
{
	uint32 keysym = 0;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fPerKeycode == 0 || keycode < fMinKeycode)
			return "";
		// Each keycode owns a row of fPerKeycode keysyms, plain first and shifted second. With a
		// minimum of 8 and rows of 7, keycode 38 starts at 30 * 7 = 210.
		size_t base = (size_t)(keycode - fMinKeycode) * fPerKeycode;
		if (base >= fKeysyms.size())
			return "";
		keysym = fKeysyms[base];
		bool shifted = (state & XCB_MOD_MASK_SHIFT) != 0;
		// A key without a shifted keysym keeps its plain one.
		if (shifted && fPerKeycode > 1 && base + 1 < fKeysyms.size()
			&& fKeysyms[base + 1] != 0)
			keysym = fKeysyms[base + 1];
	}
	// Caps lock capitalises letters only.
	bool capitals = ((state & XCB_MOD_MASK_LOCK) != 0)
		!= ((state & XCB_MOD_MASK_SHIFT) != 0);
	// Shift and Caps Lock together cancel out: Shift picks 'A', capitals is false, and the result
	// is 'a'. Digits are left alone.
	if (keysym >= 'a' && keysym <= 'z' && capitals)
		keysym -= 'a' - 'A';
	if (keysym >= 'A' && keysym <= 'Z' && !capitals)
		keysym += 'a' - 'A';
	return BytesForKeysym(keysym);
}


uint32
X11Keyboard::Modifiers(uint16 state)
{
	uint32 modifiers = 0;
	if ((state & XCB_MOD_MASK_SHIFT) != 0)
		modifiers |= B_SHIFT_KEY;
	if ((state & XCB_MOD_MASK_CONTROL) != 0)
		modifiers |= B_CONTROL_KEY;
	if ((state & XCB_MOD_MASK_1) != 0)
		modifiers |= B_COMMAND_KEY;
	if ((state & XCB_MOD_MASK_LOCK) != 0)
		modifiers |= B_CAPS_LOCK;
	if ((state & XCB_MOD_MASK_4) != 0)
		modifiers |= B_OPTION_KEY;
	return modifiers;
}


std::string
X11Keyboard::BytesForKeysym(uint32 keysym)
{
	for (const KeysymCode& key : kSpecialKeys) {
		if (key.keysym == keysym)
			return std::string(1, key.code);
	}
	// Latin-1 keysyms are their own code points; Unicode ones carry theirs
	// below 0x01000000.
	if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
		return Utf8(keysym);
	// For example, 0x010020ac carries U+20AC and gives e2 82 ac.
	if ((keysym & 0xff000000) == 0x01000000)
		return Utf8(keysym & 0x00ffffff);
	return "";
}

}	// namespace kits
