/*
 * Caches one thread's connections in a map, opening one when Get finds none. Nothing is locked, as
 * each thread has its own map. The map owns the connections, so a pointer from Get lasts only
 * until Drop, an eviction by a later Get, or the clearing after a fork.
 */
#include "SenderConnections.h"

#include <atomic>

#include <pthread.h>

namespace kits {

namespace {

// Counts the forks this process has made a child of; a child's copy of its
// parent's connections is dropped on first use.
std::atomic<uint32> sForkGeneration{0};

void
CountFork()
{
	sForkGeneration.fetch_add(1, std::memory_order_relaxed);
}

const int sForkHandler = pthread_atfork(nullptr, nullptr, &CountFork);

}	// namespace


SenderConnections&
SenderConnections::ForThisThread()
{
	thread_local SenderConnections connections;
	return connections;
}


void
SenderConnections::ForgetAfterFork()
{
	uint32 generation = sForkGeneration.load(std::memory_order_relaxed);
	if (generation != fForkGeneration) {
		fConnections.clear();
		fForkGeneration = generation;
	}
}


status_t
SenderConnections::Get(team_id team, bool background, bigtime_t deadline,
	SenderConnection** connection, bool* reused)
{
	ForgetAfterFork();
	// Team 100 gives key 200, or 201 for the background.
	int64 key = KeyOf(team, background);
	auto found = fConnections.find(key);
	if (found != fConnections.end()) {
		*connection = found->second.get();
		*reused = true;
		return B_OK;
	}

	std::unique_ptr<SenderConnection> opened;
	status_t status = SenderConnection::Open(team, deadline, &opened);
	if (status != B_OK)
		return status;
	// Evicting only after a successful open means a failed one costs no cached connection. Which
	// one goes is up to the map's order, not its age.
	if (fConnections.size() >= kMaxConnections)
		fConnections.erase(fConnections.begin());
	*connection = opened.get();
	*reused = false;
	fConnections.emplace(key, std::move(opened));
	return B_OK;
}


void
SenderConnections::Drop(team_id team, bool background)
{
	fConnections.erase(KeyOf(team, background));
}

}	// namespace kits
