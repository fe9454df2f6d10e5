// Message codes of the application and interface kits. Each is a
// four-character code with its first letter in the most significant byte.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

enum {
	// Application and looper control.
	B_QUIT_REQUESTED = '_QRQ',
	B_ABOUT_REQUESTED = '_ABR',
	B_READY_TO_RUN = '_RTR',
	B_APP_ACTIVATED = '_ACT',
	B_WINDOW_ACTIVATED = '_WAC',
	B_MESSAGE_NOT_UNDERSTOOD = '_MNU',
	B_REPLY = '_RPY',

	// Scripting.
	B_GET_PROPERTY = 'PGET',
	B_SET_PROPERTY = 'PSET',
	B_COUNT_PROPERTIES = 'PCNT',
	B_CREATE_PROPERTY = 'PCRT',
	B_DELETE_PROPERTY = 'PDEL',
	B_EXECUTE_PROPERTY = 'PEXE',
	B_GET_SUPPORTED_SUITES = 'SUIT',

	// Input and drawing, delivered to windows.
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_VIEW_RESIZED = '_VRS',
	B_WINDOW_RESIZED = '_WRS',
	B_WINDOW_MOVED = '_WMV',
	B_UPDATE_NEEDED = '_UPD',
	B_CONTROL_INVOKED = '_CIV',
};

#endif // _APP_DEFS_H
