/*
 * Remembers when each window was asked to close and filters those windows out of published
 * snapshots. Hold records a request, Compose hides the window, and Release drops the record once
 * the time NextRelease gave has come. Callers pass the current time in, so all of them must use
 * one clock.
 */
#include "CloseHolds.h"

namespace kits {

bool
CloseHolds::IsHeld(uint32 window, bigtime_t now) const
{
	auto found = fHolds.find(window);
	return found != fHolds.end() && now - found->second < kHoldTime;
}


bool
CloseHolds::Hold(uint32 window, bigtime_t now)
{
	if (IsHeld(window, now))
		return false;
	// This also overwrites a hold that has run out but that Release has not dropped yet.
	fHolds[window] = now;
	return true;
}


bool
CloseHolds::Release(bigtime_t now)
{
	bool released = false;
	for (auto hold = fHolds.begin(); hold != fHolds.end();) {
		if (now - hold->second >= kHoldTime) {
			hold = fHolds.erase(hold);
			released = true;
		} else
			++hold;
	}
	return released;
}


bigtime_t
CloseHolds::NextRelease() const
{
	// Holds asked at 1000000 and 1500000 end at 3000000 and 3500000, so the result is 3000000.
	bigtime_t next = B_INFINITE_TIMEOUT;
	for (const auto& hold : fHolds) {
		if (hold.second + kHoldTime < next)
			next = hold.second + kHoldTime;
	}
	return next;
}


std::shared_ptr<const DisplaySnapshot>
CloseHolds::Compose(const std::shared_ptr<const DisplaySnapshot>& full,
	bigtime_t now) const
{
	auto published = std::make_shared<DisplaySnapshot>(*full);
	published->revision = NextRevision();
	if (fHolds.empty())
		return published;
	for (auto& client : published->clients) {
		bool holds = false;
		for (const BridgedWindow& window : client->windows)
			holds |= IsHeld(window.window, now);
		if (!holds)
			continue;
		// The copied snapshot still shares its client objects with the full one, so a client is
		// replaced, not altered. It stays in the list even when no window is left.
		auto shown = std::make_shared<BridgedClient>(*client);
		shown->windows.clear();
		for (const BridgedWindow& window : client->windows) {
			if (!IsHeld(window.window, now))
				shown->windows.push_back(window);
		}
		shown->revision = published->revision;
		client = shown;
	}
	return published;
}

}	// namespace kits
