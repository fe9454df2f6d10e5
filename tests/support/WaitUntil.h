// Waiting for a condition with a time bound: pred is polled until it holds
// or the time is up. The pause between two polls is 5 ms unless a finer one
// is asked for (a benchmark that times what it waits for).
#ifndef WAIT_UNTIL_H
#define WAIT_UNTIL_H

#include <chrono>
#include <thread>

template<typename Predicate>
bool
WaitUntil(Predicate pred, double seconds, double pollSeconds = 0.005)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	auto pause = std::chrono::duration<double>(pollSeconds);
	while (true) {
		if (pred())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(pause);
	}
}

#endif // WAIT_UNTIL_H
