// What the keys of an X server type: the server's keycode to keysym table,
// and each keysym's bytes as the kits deliver them in B_KEY_DOWN ("bytes":
// UTF-8 for characters, the kits' codes for Enter, the arrows and the like).
#ifndef _KITS_X11_KEYBOARD_H
#define _KITS_X11_KEYBOARD_H

#include <mutex>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include <SupportDefs.h>

namespace kits {

class X11Keyboard {
public:
	// Reads the server's table; again after a mapping change.
	void Load(xcb_connection_t* connection);

	// The bytes the key types with the modifier state of the event ("" for
	// keys that type nothing: Shift, function keys, ...).
	std::string BytesFor(xcb_keycode_t keycode, uint16 state);

	// The kits' modifier bits (B_SHIFT_KEY, ...) of an X modifier state.
	static uint32 Modifiers(uint16 state);
	// The bytes of a keysym, "" when it types none.
	static std::string BytesForKeysym(uint32 keysym);

private:
	std::mutex fLock;
	std::vector<xcb_keysym_t> fKeysyms;
	xcb_keycode_t fMinKeycode = 0;
	int fPerKeycode = 0;
};

}	// namespace kits

#endif // _KITS_X11_KEYBOARD_H
