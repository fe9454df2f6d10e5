// The connections of one thread to other teams, kept from one send to the
// next, so a request costs no connect and a reply needs no hand-over
// between threads. Each thread has its own (ForThisThread); a forked child
// starts with none, since the parent's connections are not its own. A
// thread that sends both in the background and not (one that serves
// requests of both kinds) has a connection of each kind to a team, so the
// server of each waits for its next request at the right priority
// (FrameFormat.h).
#ifndef _KITS_SENDER_CONNECTIONS_H
#define _KITS_SENDER_CONNECTIONS_H

#include <memory>
#include <unordered_map>

#include "SenderConnection.h"

namespace kits {

class SenderConnections {
public:
	static SenderConnections& ForThisThread();

	// The thread's connection to the team for requests sent in the
	// background or not, opened by the deadline when there is none; reused
	// tells whether it was there already.
	status_t Get(team_id team, bool background, bigtime_t deadline,
		SenderConnection** connection, bool* reused);
	void Drop(team_id team, bool background);

private:
	void ForgetAfterFork();

	static const size_t kMaxConnections = 32;

	// By team, and whether for the background (the lowest bit).
	static int64 KeyOf(team_id team, bool background)
		{ return ((int64)team << 1) | (background ? 1 : 0); }

	std::unordered_map<int64, std::unique_ptr<SenderConnection>>
		fConnections;
	uint32 fForkGeneration = 0;
};

}	// namespace kits

#endif // _KITS_SENDER_CONNECTIONS_H
