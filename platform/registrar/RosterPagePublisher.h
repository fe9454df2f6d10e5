// The registrar's side of the shared roster page (RosterPage.h): it makes
// the page and writes the active application's record into it.
#ifndef _KITS_ROSTER_PAGE_PUBLISHER_H
#define _KITS_ROSTER_PAGE_PUBLISHER_H

#include <string>

#include "AppList.h"
#include "RosterPage.h"

namespace kits {

class RosterPagePublisher {
public:
	~RosterPagePublisher();

	// Makes a new page in the folder and puts it in place of any old one in
	// a single rename, so a team never maps a page half made.
	status_t Create(const std::string& folder);
	// Publishes the record of the active application; NULL: none is active.
	void Publish(const AppRecord* active);
	// Publishes that none is active and removes the page file (teams that
	// have it mapped keep reading it until they map a new registrar's).
	void Remove();

private:
	RosterPage* fPage = nullptr;
	std::string fPath;
};

}	// namespace kits

#endif // _KITS_ROSTER_PAGE_PUBLISHER_H
