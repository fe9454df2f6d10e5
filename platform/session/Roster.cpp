#include <Roster.h>

#include <cstring>
#include <mutex>

#include <unistd.h>

#include <AppDefs.h>
#include <Message.h>

#include "RegistrarLink.h"
#include "RegistrarProtocol.h"
#include "SafePoint.h"
#include "SharedRosterPage.h"

namespace {

// The roster holds no state of its own, so this one object serves all and
// has nothing to destroy.
const BRoster sRoster;


// Asks the registrar. The caller's objects are filled only after the wait,
// from the reply this function owns.
status_t
AskRegistrar(const BMessage& request, BMessage* reply)
{
	status_t status;
	{
		kits::BlockingWait wait;
		status = kits::RegistrarLink::Ask(request, reply);
	}
	if (status != B_OK)
		return status;
	return kits::RegistrarLink::ReplyStatus(*reply);
}


status_t
FillAppInfo(const BMessage& reply, app_info* info)
{
	int32 team;
	int32 thread;
	int32 flags;
	const char* signature;
	if (reply.FindInt32("team", &team) != B_OK
		|| reply.FindInt32("thread", &thread) != B_OK
		|| reply.FindInt32("flags", &flags) != B_OK
		|| reply.FindString("signature", &signature) != B_OK)
		return B_BAD_REPLY;
	info->team = team;
	info->thread = thread;
	info->flags = (uint32)flags;
	strncpy(info->signature, signature, B_MIME_TYPE_LENGTH - 1);
	info->signature[B_MIME_TYPE_LENGTH - 1] = '\0';
	return B_OK;
}


// A process that has not registered (a tool that only looks at the
// roster) has not mapped the registrar's page; it asks for it on its first
// question, once. A registered application maps it as it registers.
void
MapRosterPageOnce()
{
	static std::once_flag once;
	std::call_once(once, [] {
		BMessage request(kits::kGetRosterPage);
		BMessage reply;
		int page = -1;
		status_t status;
		{
			kits::BlockingWait wait;
			status = kits::RegistrarLink::Ask(request, &reply, &page);
		}
		if (status == B_OK && page >= 0)
			kits::SharedRosterPage::Default().Adopt(page);
		else if (page >= 0)
			close(page);
	});
}


status_t
GetAppInfoBy(BMessage& request, app_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	BMessage reply;
	status_t status = AskRegistrar(request, &reply);
	if (status != B_OK)
		return status;
	app_info found;
	status = FillAppInfo(reply, &found);
	if (status == B_OK)
		*info = found;
	return status;
}

}	// namespace


const BRoster* be_roster = &sRoster;


app_info::app_info()
	:
	thread(-1),
	team(-1),
	flags(0)
{
	memset(signature, 0, sizeof(signature));
}


BRoster::BRoster()
{
}


status_t
BRoster::GetActiveAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	kits::SharedRosterPage& page = kits::SharedRosterPage::Default();
	if (!page.IsMapped())
		MapRosterPageOnce();
	return page.ReadActive(info);
}


status_t
BRoster::GetAppInfo(team_id team, app_info* info) const
{
	BMessage request(kits::kGetAppInfo);
	request.AddInt32("team", team);
	return GetAppInfoBy(request, info);
}


status_t
BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	BMessage request(kits::kGetAppInfo);
	request.AddString("signature", signature);
	return GetAppInfoBy(request, info);
}


status_t
BRoster::GetAppList(std::vector<team_id>* teams) const
{
	return GetAppList(nullptr, teams);
}


status_t
BRoster::GetAppList(const char* signature, std::vector<team_id>* teams) const
{
	if (teams == nullptr)
		return B_BAD_VALUE;
	BMessage request(kits::kGetAppList);
	if (signature != nullptr)
		request.AddString("signature", signature);
	BMessage reply;
	status_t status = AskRegistrar(request, &reply);
	if (status != B_OK)
		return status;
	std::vector<team_id> found;
	int32 team;
	for (int32 i = 0; reply.FindInt32("team", i, &team) == B_OK; i++)
		found.push_back(team);
	teams->insert(teams->end(), found.begin(), found.end());
	return B_OK;
}


bool
BRoster::IsRunning(const char* signature) const
{
	return TeamFor(signature) >= 0;
}


team_id
BRoster::TeamFor(const char* signature) const
{
	app_info info;
	status_t status = GetAppInfo(signature, &info);
	return status == B_OK ? info.team : status;
}


status_t
BRoster::ActivateApp(team_id team) const
{
	BMessage request(kits::kActivateApp);
	request.AddInt32("team", team);
	BMessage reply;
	return AskRegistrar(request, &reply);
}
