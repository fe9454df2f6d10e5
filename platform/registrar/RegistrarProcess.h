// platform/registrar: the registrar, one per user session. It knows every
// running application, which one is active (published in the shared
// roster page), and refuses a second instance of a single-launch program.
// Three pieces: RegistrarProcess (this header), the process's own
// bookkeeping; RegistrarServer, the serving loop on its socket; and
// RosterService, the roster's handlers over the AppList, with the
// RosterPagePublisher that writes the shared page.
//
// The process: a lock file makes sure that of two registrars started at
// once one stays. It listens on <runtime>/registrar and writes its process
// id into <runtime>/registrar.pid once it serves; then it starts the X11
// bridge when its environment has a display (X11BridgeLauncher). It ends by
// itself kIdleTime after the last application of its own has gone (or when
// none registered within that time of its start; the teams a bridge serves
// do not count), and on SIGTERM or SIGINT, removing its socket, pid file
// and page.
#ifndef _KITS_REGISTRAR_PROCESS_H
#define _KITS_REGISTRAR_PROCESS_H

#include <string>

#include "RegistrarServer.h"
#include "RosterService.h"
#include "X11BridgeLauncher.h"

namespace kits {

class RegistrarProcess {
public:
	RegistrarProcess() = default;
	~RegistrarProcess();

	RegistrarProcess(const RegistrarProcess&) = delete;
	RegistrarProcess& operator=(const RegistrarProcess&) = delete;

	// Serves until it is time to end, then removes its files. B_BUSY at
	// once when another registrar holds the lock (this one is then not
	// needed); another error when it cannot start.
	status_t Run();

	// For the serving loop: readable once SIGTERM or SIGINT has come.
	int SignalFD() const { return fSignals; }
	// For the serving loop: false once the registrar has been without
	// applications for kIdleTime; else timeout tells how long the loop may
	// wait for something to do, in milliseconds (-1: without limit, while
	// applications run).
	bool IdleWait(int* timeout) const;

	static const bigtime_t kIdleTime = 3000000;

private:
	status_t Begin();
	status_t TakeLock();
	status_t CatchSignals();
	status_t WritePidFile();
	void RemoveFiles();

	std::string fFolder;
	int fLock = -1;
	int fSignals = -1;
	RosterService fRoster;
	RegistrarServer fServer{fRoster};
	X11BridgeLauncher fBridge;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_PROCESS_H
