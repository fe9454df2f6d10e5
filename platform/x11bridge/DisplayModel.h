// What the bridge's thread knows of the display, fed by DisplayTracker from
// X events and replies, and the rules that make it into copies
// (DisplaySnapshot): which windows are listed, how they group into clients,
// in which order, and which client is active.
//
// A window is listed when it is a candidate (with a window manager: in
// _NET_CLIENT_LIST; without one: a mapped top-level window that is not
// override-redirect), its properties have been read, and it is not one of
// the platform's own. A window keeps its place (the order in which it was
// first listed) for as long as it exists, also while it is not listed.
//
// Only the bridge's thread uses a model; it does no X request.
#ifndef _KITS_DISPLAY_MODEL_H
#define _KITS_DISPLAY_MODEL_H

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DisplaySnapshot.h"

namespace kits {

class DisplayModel {
public:
	struct Window {
		uint32 id = 0;
		uint64 place = 0;			// first seen: the order in its client
		bool probed = false;		// its properties have been read
		std::string title;
		std::string signature;		// ClientSignature of its WM_CLASS
		bool deletable = false;
		uint32 netWmPid = 0;		// 0: none
		uint32 serverPid = 0;		// from the X Resource extension; 0: none
		uint32 connectionBase = 0;	// its client's resource-id base
		pid_t platformTeam = -1;	// _KITS_TEAM; -1: not the platform's
		BRect frame;
		ClientKey client = kNoClient;	// kNoClient while not listed
	};

	// At most maxWindows windows are tracked at once; others are ignored
	// until room is made.
	explicit DisplayModel(size_t maxWindows);

	Window* Find(uint32 id);
	const Window* Find(uint32 id) const;
	// The window's record, made when new; NULL when the bound is reached.
	Window* Track(uint32 id);
	// The window no longer exists.
	void Forget(uint32 id);
	size_t TrackedCount() const { return fWindows.size(); }
	template<typename Function> void ForEachWindow(Function function)
		{ for (auto& entry : fWindows) function(entry.second); }

	// The root window's children, as the server tells of them.
	void AddRootChild(uint32 id, bool overrideRedirect, bool mapped);
	void RemoveRootChild(uint32 id);
	void SetMapped(uint32 id, bool mapped);
	void SetOverrideRedirect(uint32 id, bool overrideRedirect);
	bool IsRootChild(uint32 id) const;

	void SetWindowManager(bool running);
	bool HasWindowManager() const { return fWindowManager; }
	// Replaces _NET_CLIENT_LIST.
	void SetClientList(const std::vector<uint32>& windows);

	bool IsCandidate(uint32 id) const;
	// Candidates that are not tracked yet, and so not probed, oldest first
	// (as _NET_CLIENT_LIST has them, else as the root's children came).
	std::vector<uint32> UntrackedCandidates() const;

	// After any fact of the window changed (or whether it is a candidate):
	// regroups it and marks its client for a new copy.
	void Update(uint32 id);
	void UpdateAll();

	// A window became active (never None: None changes nothing).
	void SetActiveWindow(uint32 id);
	uint32 ActiveWindow() const { return fActiveWindow; }
	ClientKey ActiveClient() const { return fActiveClient; }

	// Whether anything changed since the last copy.
	bool Dirty() const { return fDirty; }
	// A copy of all listed windows (no window left out for a close).
	std::shared_ptr<const DisplaySnapshot> MakeSnapshot(bool scanned);

private:
	struct RootChild {
		uint64 seen = 0;			// the order in which they came
		bool overrideRedirect = false;
		bool mapped = false;
	};
	struct Client {
		ClientKey key = kNoClient;
		uint64 sequence = 0;						// when it appeared
		std::map<uint64, uint32> windows;			// place -> window
		bool dirty = true;
		std::shared_ptr<const BridgedClient> copy;	// the last one made
	};

	static ClientKey KeyOf(const Window& window);
	bool IsListable(const Window& window) const;
	void Leave(Window& window);
	void Join(Window& window, ClientKey key);
	void MarkDirty(ClientKey key);
	void MarkWindowDirty(uint32 id);
	void ResolveActive();
	std::shared_ptr<const BridgedClient> CopyOf(Client& client);

	size_t fMaxWindows;
	std::unordered_map<uint32, Window> fWindows;
	std::unordered_map<uint32, RootChild> fRootChildren;
	std::unordered_set<uint32> fClientList;
	std::vector<uint32> fClientListOrder;	// as the window manager has it
	bool fWindowManager = false;

	std::unordered_map<ClientKey, Client> fClients;
	std::map<uint64, ClientKey> fClientOrder;		// sequence -> key
	uint64 fNextPlace = 0;
	uint64 fNextRootChild = 0;
	uint64 fNextSequence = 0;

	uint32 fActiveWindow = 0;
	ClientKey fActiveClient = kNoClient;
	pid_t fActivePlatformTeam = -1;
	bool fDirty = true;
};

}	// namespace kits

#endif // _KITS_DISPLAY_MODEL_H
