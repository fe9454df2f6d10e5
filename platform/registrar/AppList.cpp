/*
 * Keeps the running applications in a vector searched from the front and tells whether a newcomer
 * conflicts with one. IdentifyExecutable has to come before the conflict check, or a single launch
 * matches nothing. Add and Remove can invalidate the pointers that the lookups return.
 */
#include "AppList.h"

#include <strings.h>
#include <sys/stat.h>

#include <Roster.h>

namespace kits {

void
AppRecord::IdentifyExecutable()
{
	std::string link = "/proc/" + std::to_string(team) + "/exe";
	struct stat st;
	// stat follows the link, so device and inode are the program file's own.
	hasExecutable = stat(link.c_str(), &st) == 0;
	if (hasExecutable) {
		device = st.st_dev;
		inode = st.st_ino;
	}
}


bool
AppRecord::RunsSameFileAs(const AppRecord& other) const
{
	// Without the two flags, records whose files are unknown would match each other as device 0,
	// inode 0.
	return hasExecutable && other.hasExecutable && device == other.device
		&& inode == other.inode;
}


const AppRecord*
AppList::Find(team_id team) const
{
	for (const AppRecord& record : fApps) {
		if (record.team == team)
			return &record;
	}
	return nullptr;
}


const AppRecord*
AppList::FindSignature(const char* signature) const
{
	for (const AppRecord& record : fApps) {
		if (strcasecmp(record.signature.c_str(), signature) == 0)
			return &record;
	}
	return nullptr;
}


const AppRecord*
AppList::FindConflict(const AppRecord& candidate) const
{
	switch (candidate.flags & B_LAUNCH_MASK) {
		case B_SINGLE_LAUNCH:
			for (const AppRecord& record : fApps) {
				if (record.RunsSameFileAs(candidate))
					return &record;
			}
			return nullptr;
		case B_EXCLUSIVE_LAUNCH:
			// An empty signature would otherwise match another application registered without one.
			return candidate.signature.empty()
				? nullptr : FindSignature(candidate.signature.c_str());
		default:
			return nullptr;
	}
}


void
AppList::Add(const AppRecord& record)
{
	fApps.push_back(record);
	if (record.ServesItself())
		fSelfServing++;
}


bool
AppList::Remove(team_id team)
{
	for (auto it = fApps.begin(); it != fApps.end(); ++it) {
		if (it->team == team) {
			// Counted before erase, which destroys the record.
			if (it->ServesItself())
				fSelfServing--;
			fApps.erase(it);
			return true;
		}
	}
	return false;
}

}	// namespace kits
