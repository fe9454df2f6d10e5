// The registrar's side of the shared roster page (RosterPage.h): it makes
// the page and writes the active application's record into it.
//
// The page is a memory file of the registrar's own, not a file in the
// runtime folder: its memory is reserved when it is made, and it is sealed
// so that nobody can shrink or grow it (a mapping of a shrunk file would
// kill its readers with SIGBUS) nor write to it but through the mapping the
// registrar made before sealing. Applications get its descriptor with the
// answer to their registration (or to kGetRosterPage), check the seals and
// the size, and map it read-only.
#ifndef _KITS_ROSTER_PAGE_PUBLISHER_H
#define _KITS_ROSTER_PAGE_PUBLISHER_H

#include <string>

#include "AppList.h"
#include "RosterPage.h"

namespace kits {

class RosterPagePublisher {
public:
	~RosterPagePublisher();

	// Makes the page. An error (memory that cannot be had, seals the system
	// does not know) names what failed in problem.
	status_t Create(std::string* problem);
	// The page's descriptor, to hand to applications (-1 before Create).
	int Descriptor() const { return fFD; }
	// Publishes the record of the active application; NULL: none is active.
	void Publish(const AppRecord* active);

private:
	RosterPage* fPage = nullptr;
	int fFD = -1;
};

}	// namespace kits

#endif // _KITS_ROSTER_PAGE_PUBLISHER_H
