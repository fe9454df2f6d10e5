#include "SenderFilter.h"

#include <Roster.h>


SenderFilter::SenderFilter(const std::string& signature)
	:
	fSignature(signature)
{
}


bool
SenderFilter::Matches(team_id sender)
{
	if (fSignature.empty())
		return true;
	std::lock_guard<std::mutex> lock(fLock);
	auto known = fKnown.find(sender);
	if (known != fKnown.end())
		return known->second;
	// A failed look-up is not kept: the sender may not be registered yet.
	app_info info;
	if (be_roster->GetAppInfo(sender, &info) != B_OK)
		return false;
	bool matches = fSignature == info.signature;
	fKnown[sender] = matches;
	return matches;
}
