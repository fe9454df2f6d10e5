// The connections of one thread to other teams, kept from one send to the
// next, so a request costs no connect and a reply needs no hand-over
// between threads. Each thread has its own (ForThisThread); a forked child
// starts with none, since the parent's connections are not its own.
#ifndef _KITS_SENDER_CONNECTIONS_H
#define _KITS_SENDER_CONNECTIONS_H

#include <memory>
#include <unordered_map>

#include "SenderConnection.h"

namespace kits {

class SenderConnections {
public:
	static SenderConnections& ForThisThread();

	// The thread's connection to the team, opened by the deadline when
	// there is none; reused tells whether it was there already.
	status_t Get(team_id team, bigtime_t deadline,
		SenderConnection** connection, bool* reused);
	void Drop(team_id team);

private:
	void ForgetAfterFork();

	static const size_t kMaxConnections = 32;

	std::unordered_map<team_id, std::unique_ptr<SenderConnection>>
		fConnections;
	uint32 fForkGeneration = 0;
};

}	// namespace kits

#endif // _KITS_SENDER_CONNECTIONS_H
