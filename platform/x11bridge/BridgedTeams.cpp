#include "BridgedTeams.h"

#include <algorithm>
#include <climits>

#include "RegistrarProtocol.h"

namespace kits {

BridgedTeams::BridgedTeams(size_t maxTeams, bigtime_t graceTime)
	:
	fMaxTeams(maxTeams),
	fGraceTime(graceTime),
	fNext(kFirstServedTeam)
{
}


std::vector<BridgedTeams::Change>
BridgedTeams::Follow(const DisplaySnapshot& snapshot, bigtime_t now)
{
	std::unordered_map<ClientKey, const BridgedClient*> present;
	for (const auto& client : snapshot.clients)
		present.emplace(client->key, client.get());

	std::vector<Change> changes;
	for (auto it = fTeams.begin(); it != fTeams.end();) {
		Team& team = it->second;
		auto found = present.find(team.key);
		bool ends;
		if (found != present.end()) {
			team.vanished = 0;
			ends = found->second->signature != team.signature;
		} else {
			if (team.vanished == 0)
				team.vanished = now;
			ends = now - team.vanished >= fGraceTime;
		}
		if (ends) {
			changes.push_back({ Change::kEnd, team });
			it = fTeams.erase(it);
		} else {
			++it;
		}
	}

	for (const auto& client : snapshot.clients) {
		if (fTeams.size() >= fMaxTeams || fNext == INT32_MAX)
			break;
		if (fTeams.count(client->key) != 0)
			continue;
		Team team;
		team.team = fNext++;
		team.key = client->key;
		team.signature = client->signature;
		fTeams.emplace(team.key, team);
		changes.push_back({ Change::kStart, team });
	}
	return changes;
}


void
BridgedTeams::Forget(team_id team)
{
	for (auto it = fTeams.begin(); it != fTeams.end(); ++it) {
		if (it->second.team == team) {
			fTeams.erase(it);
			return;
		}
	}
}


team_id
BridgedTeams::TeamOf(ClientKey key) const
{
	auto found = fTeams.find(key);
	return found != fTeams.end() ? found->second.team : -1;
}


std::vector<BridgedTeams::Team>
BridgedTeams::All() const
{
	std::vector<Team> teams;
	for (const auto& entry : fTeams)
		teams.push_back(entry.second);
	return teams;
}


bigtime_t
BridgedTeams::NextExpiry() const
{
	bigtime_t next = B_INFINITE_TIMEOUT;
	for (const auto& entry : fTeams) {
		if (entry.second.vanished != 0)
			next = std::min(next, entry.second.vanished + fGraceTime);
	}
	return next;
}

}	// namespace kits
