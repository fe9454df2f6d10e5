// The serving side of the X11 bridge: it makes every client of the display
// an application of the platform and answers for it.
//
// - Teams: each client has a team of its own (BridgedTeams), registered
//   with the registrar on behalf of this process (kRegisterServedTeam), so
//   the roster lists it and senders accept this process on its socket; each
//   team's socket is an endpoint of this process's TransportServer, whose
//   pool serves its requests.
// - Scripting: a request is answered on the serving thread that read it,
//   from the bridge's latest copy of the display (BridgedScripting), with
//   no X request; a close goes to X11Bridge::Close.
// - Activation: when the display's active client changes, its team becomes
//   the roster's active application; when one of the platform's own windows
//   becomes active, its team is named again, so the roster ends on what the
//   display shows whatever order the news came in. An active window of no
//   client (None, or one not listed) changes nothing.
//
// The registrar is spoken to from Run()'s thread alone, over one
// connection whose end (the registrar went) ends every team; the bridge then
// tries the registrar once again, as one that was replaced, and ends when
// there is none. The X thread only tells this thread that something
// changed, so a slow registrar never holds up the reading of the display,
// and every round works from the latest copy.
#ifndef _KITS_BRIDGE_SERVICE_H
#define _KITS_BRIDGE_SERVICE_H

#include <atomic>

#include <Message.h>

#include "BridgedTeams.h"
#include "RegistrarLink.h"
#include "TransportServer.h"
#include "X11Bridge.h"

namespace kits {

class BridgeService : public X11BridgeListener {
public:
	// Why Run() returned.
	enum End {
		kStopped,			// Stop()
		kRegistrarGone,		// no registrar serves the session any more
		kDisplayGone		// DisplayEnded(): the X server went away
	};

	explicit BridgeService(X11Bridge& bridge);
	~BridgeService();

	BridgeService(const BridgeService&) = delete;
	BridgeService& operator=(const BridgeService&) = delete;

	// Connects to the session's registrar. B_NAME_NOT_FOUND when none runs.
	status_t Begin();
	// Follows the display until Stop(), the registrar's end or the
	// display's; then every team has ended.
	End Run();
	// Makes Run() return. Safe from any thread and from a signal handler.
	void Stop();
	// The bridge's Run() has returned (the display has gone, or it was
	// stopped): Run() ends too.
	void DisplayEnded();

	// From the bridge's thread: wakes Run().
	void DisplayChanged(const DisplayChange& change) override;

	// How long the registrar is given to answer one request.
	static const bigtime_t kRequestTimeout = 5000000;

private:
	void Reconcile();
	bool StartTeam(const BridgedTeams::Team& team);
	void EndTeam(const BridgedTeams::Team& team);
	void Activate(const DisplaySnapshot& snapshot);
	void EndAllTeams();
	bool ReconnectRegistrar();
	// Connects to the registrar and tells it that this process serves
	// teams (kServeTeams).
	status_t ConnectRegistrar();
	status_t Ask(BMessage& request);
	status_t Deliver(ClientKey key, BMessage* message, int32 token);
	int WaitTimeout() const;
	void Wake();

	X11Bridge& fBridge;
	// This process's server (it is no application: it has no team of its
	// own); stopped when the service goes.
	TransportServer& fServer;
	RegistrarLink fLink;
	BridgedTeams fTeams;
	int fWake = -1;
	std::atomic<bool> fStopping{false};
	std::atomic<bool> fDisplayEnded{false};
	std::atomic<bool> fActivationPending{false};
};

}	// namespace kits

#endif // _KITS_BRIDGE_SERVICE_H
