// The teams of the bridged programs as the display's clients come and go:
// ids above every process id and never given twice, a grace time that keeps
// a team through a window manager's restart, a new team for a new
// signature, and a bound on their number.
#include <gtest/gtest.h>

#include <memory>

#include "BridgedTeams.h"
#include "RegistrarProtocol.h"

using kits::BridgedClient;
using kits::BridgedTeams;
using kits::ClientKey;
using kits::DisplaySnapshot;

namespace {

const bigtime_t kGrace = 1000000;

ClientKey
Key(uint32 pid)
{
	return kits::MakeClientKey(kits::kGroupedByPid, pid);
}


DisplaySnapshot
Clients(std::vector<std::pair<ClientKey, const char*>> clients)
{
	DisplaySnapshot snapshot;
	snapshot.scanned = true;
	for (const auto& [key, signature] : clients) {
		auto client = std::make_shared<BridgedClient>();
		client->key = key;
		client->signature = signature;
		snapshot.clients.push_back(client);
	}
	return snapshot;
}


// The changes as "+team" and "-team", in order.
std::vector<std::string>
Changes(const std::vector<BridgedTeams::Change>& changes)
{
	std::vector<std::string> words;
	for (const BridgedTeams::Change& change : changes) {
		words.push_back((change.kind == BridgedTeams::Change::kStart ? "+" : "-")
			+ std::to_string(change.team.team - kits::kFirstServedTeam));
	}
	return words;
}

typedef std::vector<std::string> Words;

}	// namespace


TEST(BridgedTeams, OneTeamAClientWithIdsNeverGivenTwice)
{
	BridgedTeams teams(BridgedTeams::kMaxTeams, kGrace);
	const char* xmessage = "application/x-vnd.x11-xmessage";
	// The pid a client claims is no team id: ids start above every pid.
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(300), xmessage },
		{ Key(301), xmessage } }), 10)), (Words{ "+0", "+1" }));
	EXPECT_EQ(teams.TeamOf(Key(300)), kits::kFirstServedTeam);
	EXPECT_EQ(teams.TeamOf(Key(302)), -1);

	// Away for less than the grace time (a window manager restarting), the
	// client keeps its team.
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(301), xmessage } }), 100)),
		Words{});
	EXPECT_EQ(teams.NextExpiry(), 100 + kGrace);
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(300), xmessage },
		{ Key(301), xmessage } }), 100 + kGrace)), Words{});
	EXPECT_EQ(teams.NextExpiry(), B_INFINITE_TIMEOUT);

	// Away for the grace time, it loses it; coming back, it gets a new one.
	teams.Follow(Clients({ { Key(301), xmessage } }), 200000);
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(301), xmessage } }),
		200000 + kGrace)), Words{ "-0" });
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(300), xmessage },
		{ Key(301), xmessage } }), 300000 + kGrace)), Words{ "+2" });

	// A new signature is a new application to the senders.
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(300), xmessage },
		{ Key(301), "application/x-vnd.x11-xterm" } }), 400000 + kGrace)),
		(Words{ "-1", "+3" }));

	// A start that failed leaves the client to the next round.
	teams.Forget(kits::kFirstServedTeam + 3);
	EXPECT_EQ(Changes(teams.Follow(Clients({ { Key(300), xmessage },
		{ Key(301), "application/x-vnd.x11-xterm" } }), 500000 + kGrace)),
		Words{ "+4" });
}


TEST(BridgedTeams, ClientsBeyondTheBoundWaitForRoom)
{
	BridgedTeams teams(2, kGrace);
	const char* signature = "application/x-vnd.x11-xterm";
	auto three = Clients({ { Key(1), signature }, { Key(2), signature },
		{ Key(3), signature } });
	EXPECT_EQ(Changes(teams.Follow(three, 0)), (Words{ "+0", "+1" }));
	EXPECT_EQ(teams.TeamOf(Key(3)), -1);

	auto lastTwo = Clients({ { Key(2), signature }, { Key(3), signature } });
	EXPECT_EQ(Changes(teams.Follow(lastTwo, 10)), Words{});
	EXPECT_EQ(Changes(teams.Follow(lastTwo, 10 + kGrace)), (Words{ "-0", "+2" }));
	EXPECT_EQ(teams.Count(), 2u);
}
