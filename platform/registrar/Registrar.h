// The registrar: one per user session. It knows every running application,
// which one is active (published in the shared roster page), and refuses a
// second instance of a single-launch program.
//
// It listens on <runtime>/registrar; a lock file makes sure that of two
// started at once one stays. It writes its process id into
// <runtime>/registrar.pid, and ends by itself kIdleTime after the last
// application has gone (or when none registered within that time of its
// start), and on SIGTERM or SIGINT, removing its socket, pid file and page.
#ifndef _KITS_REGISTRAR_H
#define _KITS_REGISTRAR_H

#include <map>
#include <memory>
#include <string>

#include <Message.h>

#include "AppList.h"
#include "FramedSocket.h"
#include "RosterPagePublisher.h"
#include "UnixListener.h"

namespace kits {

class Registrar {
public:
	~Registrar();

	// B_BUSY when another registrar holds the lock (this one is then not
	// needed).
	status_t Init();
	// Serves until it is time to end; then removes its files.
	void Run();

	static const bigtime_t kIdleTime = 3000000;

private:
	struct Client {
		Client(int fd, team_id peer)
			: socket(fd, frame_kind_bit(kFrameRequest)), peer(peer) {}
		FramedSocket socket;
		const team_id peer;
		bool registered = false;
	};

	status_t TakeLock();
	status_t WritePidFile();
	void RemoveFiles();

	void AcceptAll();
	// False when the client is to be dropped.
	bool Serve(Client& client);
	void Handle(Client& client, BMessage& request, BMessage* reply);
	void HandleRegister(Client& client, BMessage& request, BMessage* reply);
	void HandleAppInfo(BMessage& request, BMessage* reply);
	void HandleAppList(BMessage& request, BMessage* reply);
	void Drop(int fd);
	void SetActive(team_id team);
	void AppGone(team_id team);

	std::string fFolder;
	int fLock = -1;
	UnixListener fListener;
	int fSignals = -1;
	RosterPagePublisher fPage;
	AppList fApps;
	team_id fActive = -1;
	std::map<int, std::unique_ptr<Client>> fClients;
	// When the registrar started or the last application went.
	bigtime_t fIdleSince = 0;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_H
