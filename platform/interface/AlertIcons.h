// The pictures of the alert types, 32 by 32 colour map indices each, drawn
// once on first use: a light bulb for B_IDEA_ALERT, an "i" for information,
// an exclamation mark for a warning and a stop sign.
#ifndef _KITS_ALERT_ICONS_H
#define _KITS_ALERT_ICONS_H

#include <Alert.h>
#include <SupportDefs.h>

namespace kits {

class AlertIcons {
public:
	static const int32 kSize = 32;

	// NULL for B_EMPTY_ALERT.
	static const uint8* IconFor(alert_type type);

private:
	static void DrawIdea(uint8* bits);
	static void DrawSign(uint8* bits, alert_type type);
};

}	// namespace kits

#endif // _KITS_ALERT_ICONS_H
