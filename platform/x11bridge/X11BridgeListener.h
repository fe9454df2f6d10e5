// What the bridge tells its user: every new copy of the display, with the
// clients that appeared, vanished or changed since the copy it told before,
// whether the active client changed, and when the X event behind it came.
#ifndef _KITS_X11_BRIDGE_LISTENER_H
#define _KITS_X11_BRIDGE_LISTENER_H

#include <memory>
#include <vector>

#include <OS.h>

#include "DisplaySnapshot.h"

namespace kits {

struct DisplayChange {
	std::shared_ptr<const DisplaySnapshot> before;	// never NULL
	std::shared_ptr<const DisplaySnapshot> after;	// never NULL
	std::vector<ClientKey> appeared;
	std::vector<ClientKey> vanished;
	// Clients in both copies whose windows, titles, frames, signature or
	// active window differ.
	std::vector<ClientKey> changed;
	bool activeChanged = false;

	// The X event that brought the change (for an active change, the
	// event that moved the activation): its server time in milliseconds
	// (0 when the event carries none, or when no event did: a close being
	// taken back after two seconds), and the system_time() at which the
	// bridge read it from the connection.
	uint32 eventTime = 0;
	bigtime_t eventReceived = 0;
};

class X11BridgeListener {
public:
	virtual ~X11BridgeListener() = default;

	// Called on the bridge's own thread, with no lock held; the bridge
	// reads no event until it returns, so it should be brief. It may call
	// the bridge's Snapshot(), Close() and Stop().
	virtual void DisplayChanged(const DisplayChange& change) = 0;
};

}	// namespace kits

#endif // _KITS_X11_BRIDGE_LISTENER_H
