/*
 * Linear searches through one snapshot's clients and windows, plus the process-wide counter that
 * numbers revisions; the raw pointers handed out last only while the client object is held, which
 * Share() lets a caller do beyond the snapshot.
 */
#include "DisplaySnapshot.h"

#include <atomic>

namespace kits {

uint64
NextRevision()
{
	// Counting starts at 1, so a revision of 0 marks an object never stamped.
	static std::atomic<uint64> sRevision(0);
	return ++sRevision;
}


const BridgedWindow*
BridgedClient::FindWindow(uint32 window) const
{
	for (const BridgedWindow& candidate : windows) {
		if (candidate.window == window)
			return &candidate;
	}
	return nullptr;
}


const BridgedClient*
DisplaySnapshot::Find(ClientKey key) const
{
	for (const auto& client : clients) {
		if (client->key == key)
			return client.get();
	}
	return nullptr;
}


std::shared_ptr<const BridgedClient>
DisplaySnapshot::Share(ClientKey key) const
{
	for (const auto& client : clients) {
		if (client->key == key)
			return client;
	}
	return nullptr;
}


const BridgedClient*
DisplaySnapshot::FindWindow(uint32 window, const BridgedWindow** found) const
{
	for (const auto& client : clients) {
		if (const BridgedWindow* listed = client->FindWindow(window)) {
			if (found != nullptr)
				*found = listed;
			return client.get();
		}
	}
	return nullptr;
}

}	// namespace kits
