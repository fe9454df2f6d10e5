// The atoms the bridge reads and sends, interned once per connection.
#ifndef _KITS_BRIDGE_ATOMS_H
#define _KITS_BRIDGE_ATOMS_H

#include <xcb/xcb.h>

namespace kits {

struct BridgeAtoms {
	xcb_atom_t wmProtocols = XCB_ATOM_NONE;
	xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
	xcb_atom_t utf8String = XCB_ATOM_NONE;
	xcb_atom_t compoundText = XCB_ATOM_NONE;
	xcb_atom_t netWmName = XCB_ATOM_NONE;
	xcb_atom_t netWmPid = XCB_ATOM_NONE;
	xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
	xcb_atom_t netClientList = XCB_ATOM_NONE;
	xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
	// The platform's own mark on every window that its X11 backend makes
	// (the team that made it; platform/interface/X11Window.cpp).
	xcb_atom_t kitsTeam = XCB_ATOM_NONE;

	// All of them in one round trip; false when the connection failed.
	bool Intern(xcb_connection_t* connection);
};

}	// namespace kits

#endif // _KITS_BRIDGE_ATOMS_H
