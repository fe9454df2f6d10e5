// roster: lists the running applications of this user's session, one a
// line, with tabs between the fields:
//
//	TEAM	SIGNATURE[	active]
//
// in the order they registered; "active" marks the active application.
// roster asks the registrar and is no application itself, so it neither
// lists itself nor starts a registrar. Exit status 0; 2 when no registrar
// can be reached, or for a wrong command line.
#include <cstdio>
#include <vector>

#include <Roster.h>

#include "ToolArguments.h"

namespace {

const char* const kUsage =
	"usage: roster\n"
	"       roster --help\n"
	"\n"
	"Lists the running applications of the platform in this session, one a\n"
	"line, in the order they started: the team id, a tab, the signature and,\n"
	"on the active application, a tab and \"active\". The signature is what a\n"
	"NagApp line of Tobrel's settings names; the team id is a target for hey\n"
	"and for nagcheck --team.\n"
	"\n"
	"roster is no application itself: it does not list itself and never\n"
	"starts a registrar.\n"
	"\n"
	"Exit status: 0; 2 when no registrar runs for this session (no\n"
	"application runs), or for a wrong command line.\n";

}	// namespace


int
main(int argc, char** argv)
{
	if (ToolArguments::AsksForHelp(argc, argv)) {
		fputs(kUsage, stdout);
		return 0;
	}
	if (argc != 1) {
		fprintf(stderr, "usage: roster (roster --help tells more)\n");
		return 2;
	}

	std::vector<team_id> teams;
	status_t status = be_roster->GetAppList(&teams);
	if (status == B_ENTRY_NOT_FOUND) {
		fprintf(stderr, "roster: no registrar runs for this session, so no "
			"application does\n");
		return 2;
	}
	if (status != B_OK) {
		fprintf(stderr, "roster: the registrar of this session cannot be "
			"reached (%s)\n", status == B_PERMISSION_DENIED
				? "its socket is not this user's" : "it does not answer");
		return 2;
	}
	app_info active;
	if (be_roster->GetActiveAppInfo(&active) != B_OK)
		active.team = -1;
	for (team_id team : teams) {
		app_info info;
		// One that ended since the list was made is left out.
		if (be_roster->GetAppInfo(team, &info) != B_OK)
			continue;
		printf("%d\t%s%s\n", (int)info.team, info.signature,
			info.team == active.team ? "\tactive" : "");
	}
	return 0;
}
