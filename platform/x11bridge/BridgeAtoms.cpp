/*
 * Resolves a fixed table of names to the X server's atoms and stores each in its member. All
 * requests are sent before the first reply is awaited, which is what makes it one round trip.
 */
#include "BridgeAtoms.h"

#include <cstdlib>
#include <cstring>

namespace kits {

bool
BridgeAtoms::Intern(xcb_connection_t* connection)
{
	struct Name {
		const char* name;
		xcb_atom_t* atom;
	};
	const Name names[] = {
		{ "WM_PROTOCOLS", &wmProtocols },
		{ "WM_DELETE_WINDOW", &wmDeleteWindow },
		{ "UTF8_STRING", &utf8String },
		{ "COMPOUND_TEXT", &compoundText },
		{ "_NET_WM_NAME", &netWmName },
		{ "_NET_WM_PID", &netWmPid },
		{ "_NET_ACTIVE_WINDOW", &netActiveWindow },
		{ "_NET_CLIENT_LIST", &netClientList },
		{ "_NET_SUPPORTING_WM_CHECK", &netSupportingWmCheck },
		{ "_KITS_TEAM", &kitsTeam },
	};
	const size_t count = sizeof(names) / sizeof(names[0]);
	xcb_intern_atom_cookie_t cookies[count];
	for (size_t i = 0; i < count; i++) {
		// With only_if_exists 0 the server creates a name that nobody has interned yet.
		cookies[i] = xcb_intern_atom(connection, 0,
			(uint16_t)strlen(names[i].name), names[i].name);
	}
	bool complete = true;
	for (size_t i = 0; i < count; i++) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
			cookies[i], NULL);
		if (reply == NULL) {
			complete = false;
			// The loop goes on to collect and free the other replies; the failed atom's member
			// keeps its value.
			continue;
		}
		*names[i].atom = reply->atom;
		free(reply);
	}
	return complete;
}

}	// namespace kits
