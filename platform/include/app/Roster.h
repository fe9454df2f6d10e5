// The roster: which applications run in this user's session and which one
// is active. The registrar keeps the list; the active application's record
// is published in a shared page, so GetActiveAppInfo costs no message and no
// system call.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <vector>

#include <OS.h>
#include <SupportDefs.h>

#define B_MIME_TYPE_LENGTH 240

// Launch flags, as a program file's resources give them.
enum {
	B_SINGLE_LAUNCH = 0x0,		// one instance of the program file at a time
	B_MULTIPLE_LAUNCH = 0x1,	// any number
	B_EXCLUSIVE_LAUNCH = 0x2,	// one instance of the signature at a time
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};

struct app_info {
	thread_id thread;		// the thread that made the application object
	team_id team;
	uint32 flags;
	char signature[B_MIME_TYPE_LENGTH];

	app_info();
};

class BRoster {
public:
	BRoster();

	// The active application, read from the shared page. B_ERROR (and the
	// record left as it was) when no application is active or no registrar
	// has been reached.
	status_t GetActiveAppInfo(app_info* info) const;

	// Each question asks the registrar: B_BAD_TEAM_ID or B_NAME_NOT_FOUND
	// when it knows no such application; B_ENTRY_NOT_FOUND when no
	// registrar listens, B_TIMED_OUT when it does not answer in time.
	status_t GetAppInfo(team_id team, app_info* info) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	// Every running application's team, in the order they registered.
	status_t GetAppList(std::vector<team_id>* teams) const;
	status_t GetAppList(const char* signature, std::vector<team_id>* teams) const;
	bool IsRunning(const char* signature) const;
	// The team, or the status of GetAppInfo.
	team_id TeamFor(const char* signature) const;

	// Makes the team's application the active one.
	status_t ActivateApp(team_id team) const;
};

extern const BRoster* be_roster;

#endif // _ROSTER_H
