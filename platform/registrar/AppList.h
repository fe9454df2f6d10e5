// The registrar's list of running applications, in the order they
// registered.
#ifndef _KITS_APP_LIST_H
#define _KITS_APP_LIST_H

#include <string>
#include <vector>

#include <sys/types.h>

#include <OS.h>

namespace kits {

struct AppRecord {
	team_id team = -1;
	// The process that serves the team's socket: the one that registered
	// it. An application serves its own team; a served team (one that a
	// bridge registered for a program of another window system) is served
	// by another process.
	pid_t serving = -1;
	thread_id thread = -1;
	uint32 flags = 0;
	std::string signature;
	// The program file the team runs (from /proc/<pid>/exe), when known.
	bool hasExecutable = false;
	dev_t device = 0;
	ino_t inode = 0;

	bool ServesItself() const { return serving == team; }
	// Fills the program file's identity of the team.
	void IdentifyExecutable();
	bool RunsSameFileAs(const AppRecord& other) const;
};

class AppList {
public:
	const AppRecord* Find(team_id team) const;
	// The first registered with the signature (compared without regard to
	// case, as MIME types are).
	const AppRecord* FindSignature(const char* signature) const;
	// The running instance that a new registration may not join, by the
	// new one's launch flags: the same program file for B_SINGLE_LAUNCH,
	// the same signature for B_EXCLUSIVE_LAUNCH. NULL when it may run.
	const AppRecord* FindConflict(const AppRecord& candidate) const;

	void Add(const AppRecord& record);
	// False when the team was not listed.
	bool Remove(team_id team);

	bool IsEmpty() const { return fApps.empty(); }
	// Whether an application that serves itself is listed (served teams
	// left out).
	bool HasSelfServing() const { return fSelfServing > 0; }
	const std::vector<AppRecord>& All() const { return fApps; }

private:
	std::vector<AppRecord> fApps;
	size_t fSelfServing = 0;
};

}	// namespace kits

#endif // _KITS_APP_LIST_H
