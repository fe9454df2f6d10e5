// platform/registrar: the registrar, one per user session. It knows every
// running application, which one is active (published in the shared
// roster page), and refuses a second instance of a single-launch program.
// Three pieces: RegistrarProcess (this header), the process's own
// bookkeeping; RegistrarServer, the serving loop on its socket; and
// RosterService, the roster's handlers over the AppList, with the
// RosterPagePublisher that makes and writes the shared page.
//
// The process: a lock file makes sure that of two registrars started at
// once one stays. It listens on <runtime>/registrar and writes its process
// id into <runtime>/registrar.pid once it serves; then it starts the X11
// bridge when its environment has a display (X11BridgeLauncher). It ends by
// itself kIdleTime after the last application of its own has gone (or when
// none registered within that time of its start; the teams a bridge serves
// do not count), and on SIGTERM or SIGINT, removing its socket and pid
// file.
//
// On its way in it takes what it may of descriptors (its soft limit raised
// to the hard one) and removes the sockets that teams which are no longer
// running left in the runtime folder. What it cannot do it says in one line
// (Problem) that names the path and the reason, and it leaves nothing of
// its own behind.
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
	// needed); another error when it cannot start, with Problem telling
	// why. Once it serves it calls serving (which may be NULL).
	status_t Run(void (*serving)());
	const std::string& Problem() const { return fProblem; }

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
	void RaiseDescriptorLimit();
	status_t WritePidFile();
	void RemoveFiles();
	status_t Fail(const std::string& path, int error);

	std::string fFolder;
	std::string fProblem;
	int fLock = -1;
	int fSignals = -1;
	RosterService fRoster;
	RegistrarServer fServer{fRoster};
	X11BridgeLauncher fBridge;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_PROCESS_H
