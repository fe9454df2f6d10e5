#include <chrono>
#include <thread>

template<typename Predicate>
bool
WaitUntil(Predicate pred, double seconds)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	while (true) {
		if (pred())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
}
