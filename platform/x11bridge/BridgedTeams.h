// The teams of the bridged programs: one for each client of the display
// (each ClientKey), with a team id that the bridge gives itself from
// kFirstServedTeam up, above every process id, and never gives twice (never
// the pid a client claims: that only groups windows).
//
// A client that leaves the copy keeps its team for kGraceTime: a window
// manager that restarts makes every client vanish and come back within
// milliseconds under the same key, and its teams do not churn. A client
// whose signature changes (its oldest classed window went) gets a new
// team, since senders hold a team to its signature. At most maxTeams teams
// exist at once; further clients wait for room.
//
// Used by one thread.
#ifndef _KITS_BRIDGED_TEAMS_H
#define _KITS_BRIDGED_TEAMS_H

#include <string>
#include <unordered_map>
#include <vector>

#include <OS.h>

#include "DisplaySnapshot.h"

namespace kits {

class BridgedTeams {
public:
	static constexpr bigtime_t kGraceTime = 1000000;
	static constexpr size_t kMaxTeams = 4096;

	struct Team {
		team_id team = -1;
		ClientKey key = kNoClient;
		std::string signature;
		// When the client left the display; 0 while it is there.
		bigtime_t vanished = 0;
	};

	struct Change {
		enum Kind { kStart, kEnd };
		Kind kind;
		Team team;
	};

	explicit BridgedTeams(size_t maxTeams = kMaxTeams,
		bigtime_t graceTime = kGraceTime);

	// What makes the teams follow the copy at the time now: the ends first
	// (clients gone for the grace time, signatures that changed), then a
	// start for every client without a team, in the copy's order. The
	// changes count as done; a start that fails is to be Forgotten.
	std::vector<Change> Follow(const DisplaySnapshot& snapshot, bigtime_t now);
	// The team is no more (its start failed): its client gets a new one
	// from the next Follow on.
	void Forget(team_id team);
	// Every team is no more.
	void Clear() { fTeams.clear(); }

	// -1 when the client has no team.
	team_id TeamOf(ClientKey key) const;
	size_t Count() const { return fTeams.size(); }
	std::vector<Team> All() const;
	// When the next grace time ends; B_INFINITE_TIMEOUT when no client is
	// away.
	bigtime_t NextExpiry() const;

private:
	size_t fMaxTeams;
	bigtime_t fGraceTime;
	std::unordered_map<ClientKey, Team> fTeams;
	team_id fNext;
};

}	// namespace kits

#endif // _KITS_BRIDGED_TEAMS_H
