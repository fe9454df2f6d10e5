// This team's view of the registrar's shared page: the active application's
// record, read without a message or a system call.
//
// When a registrar is replaced, the page of the new one is mapped in place
// of the old. The old mapping is kept (a reader may still be copying from
// it); one page per registrar this team has known is a small price for a
// read that takes no lock.
#ifndef _KITS_SHARED_ROSTER_PAGE_H
#define _KITS_SHARED_ROSTER_PAGE_H

#include <atomic>

#include <Roster.h>

#include "RosterPage.h"

namespace kits {

class SharedRosterPage {
public:
	static SharedRosterPage& Default();

	// Maps the registrar's page from its descriptor (which it closes),
	// read-only, once it has checked that the page cannot change its size
	// (the seals of RosterPage.h) and has the right size and form. A page
	// that is not what it should be is not mapped: B_BAD_DATA.
	status_t Adopt(int descriptor);
	bool IsMapped() const;

	// The active application's record: B_ERROR (and info untouched) when
	// none is active, no page is mapped, or the registrar stopped in the
	// middle of a change.
	status_t ReadActive(app_info* info) const;

private:
	SharedRosterPage() = default;

	std::atomic<const RosterPage*> fPage{nullptr};
};

}	// namespace kits

#endif // _KITS_SHARED_ROSTER_PAGE_H
