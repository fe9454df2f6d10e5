// The page the registrar publishes in shared memory: the record of the
// active application, so that BRoster::GetActiveAppInfo costs no message and
// no system call. It is a memory file of kRosterPageSize bytes, sealed
// against shrinking and growing (F_SEAL_SHRINK, F_SEAL_GROW) and against new
// seals (F_SEAL_SEAL), which is what makes mapping it safe: a reader maps
// only a page that carries these seals and has that size.
//
// The registrar alone writes it, as a sequence lock: the counter is odd
// while a change is under way and goes up by two with every change. A reader
// copies the record and keeps the copy only when the counter was even and
// the same before and after.
#ifndef _KITS_ROSTER_PAGE_H
#define _KITS_ROSTER_PAGE_H

#include <atomic>

#include <Roster.h>

namespace kits {

const uint32 kRosterPageMagic = 'KRPG';
const uint32 kRosterPageVersion = 1;
const size_t kRosterPageSize = 4096;

struct RosterPage {
	uint32 magic;
	uint32 version;
	std::atomic<uint32> sequence;
	// The active application; team is -1 when none is active.
	team_id team;
	thread_id thread;
	uint32 flags;
	char signature[B_MIME_TYPE_LENGTH];		// always ends with a NUL
};

static_assert(sizeof(RosterPage) <= kRosterPageSize, "the record fits a page");
static_assert(std::atomic<uint32>::is_always_lock_free,
	"the counter works between processes");

}	// namespace kits

#endif // _KITS_ROSTER_PAGE_H
