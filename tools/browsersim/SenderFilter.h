// Which senders browsersim treats as hostile (--hostile-to): all of them,
// or only the application of one signature. The answer for each sending
// team is looked up once in the roster and kept. Any thread may ask.
#ifndef SENDER_FILTER_H
#define SENDER_FILTER_H

#include <map>
#include <mutex>
#include <string>

#include <OS.h>

class SenderFilter {
public:
	// An empty signature matches every sender.
	explicit SenderFilter(const std::string& signature);

	bool Matches(team_id sender);

private:
	const std::string fSignature;
	std::mutex fLock;
	std::map<team_id, bool> fKnown;
};

#endif // SENDER_FILTER_H
