#include "Registrar.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <AppDefs.h>
#include <Roster.h>

#include "PlatformPaths.h"
#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

namespace {

// A registrar that is on its way out still holds the lock for a moment;
// a new one waits this long for it.
const bigtime_t kLockWait = 2000000;
const useconds_t kLockPoll = 10000;
// A client that does not take its reply this long is cut off. A client asks
// one thing at a time and its socket holds many replies, so a socket that
// stays full belongs to a client that asks without reading; the limit is
// short because the registrar serves everyone on one thread.
const bigtime_t kReplyWriteTimeout = 100000;


void
SetError(BMessage* reply, status_t error)
{
	reply->AddInt32("error", error);
}


void
AddAppInfo(BMessage* reply, const AppRecord& record)
{
	reply->AddInt32("team", record.team);
	reply->AddInt32("thread", record.thread);
	reply->AddInt32("flags", (int32)record.flags);
	reply->AddString("signature", record.signature.c_str());
	reply->AddInt32("serving", record.serving);
}

}	// namespace


Registrar::~Registrar()
{
	fClients.clear();
	fListener.Close();
	for (int fd : { fSignals, fLock }) {
		if (fd >= 0)
			close(fd);
	}
}


status_t
Registrar::Init()
{
	fIdleSince = system_time();
	status_t status = runtime_directory(&fFolder);
	if (status != B_OK)
		return status;
	status = TakeLock();
	if (status != B_OK)
		return status;

	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	sigprocmask(SIG_BLOCK, &signals, nullptr);
	signal(SIGPIPE, SIG_IGN);
	signal(SIGHUP, SIG_IGN);
	fSignals = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
	if (fSignals < 0)
		return errno_to_status(errno);

	// The page is in place before any application can register and map it.
	status = fPage.Create(fFolder);
	if (status != B_OK)
		return status;
	// Whatever stands at the socket's name was left by a registrar that
	// died: the lock is ours.
	status = fListener.Listen(kRegistrarSocketName);
	if (status != B_OK) {
		fPage.Remove();
		return status;
	}
	return WritePidFile();
}


status_t
Registrar::TakeLock()
{
	std::string path = fFolder + "/" + kRegistrarLockFileName;
	fLock = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fLock < 0)
		return errno_to_status(errno);
	bigtime_t deadline = system_time() + kLockWait;
	while (flock(fLock, LOCK_EX | LOCK_NB) != 0) {
		if (errno != EWOULDBLOCK && errno != EINTR)
			return errno_to_status(errno);
		if (system_time() >= deadline)
			return B_BUSY;
		usleep(kLockPoll);
	}
	return B_OK;
}


status_t
Registrar::WritePidFile()
{
	std::string path = fFolder + "/" + kRegistrarPidFileName;
	std::string temporary = path + "." + std::to_string(getpid());
	int fd = open(temporary.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return errno_to_status(errno);
	std::string text = std::to_string(getpid()) + "\n";
	bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
	close(fd);
	if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	return B_OK;
}


void
Registrar::RemoveFiles()
{
	// Socket first: from now on nobody new reaches this registrar, and a
	// team that tries starts the next one, which waits for the lock.
	fListener.Unlink();
	unlink((fFolder + "/" + kRegistrarPidFileName).c_str());
	fPage.Remove();
}


void
Registrar::Run()
{
	std::vector<pollfd> entries;
	while (true) {
		int timeout = -1;
		if (fApps.IsEmpty()) {
			bigtime_t left = fIdleSince + kIdleTime - system_time();
			if (left <= 0)
				break;
			timeout = (int)((left + 999) / 1000);
		}

		entries.clear();
		entries.push_back({ fSignals, POLLIN, 0 });
		entries.push_back({ fListener.FD(), POLLIN, 0 });
		for (auto& entry : fClients)
			entries.push_back({ entry.first, POLLIN, 0 });
		int result = poll(entries.data(), entries.size(), timeout);
		if (result < 0 && errno != EINTR)
			break;
		if (result <= 0)
			continue;
		if (entries[0].revents != 0)
			break;
		if (entries[1].revents != 0)
			AcceptAll();
		for (size_t i = 2; i < entries.size(); i++) {
			if (entries[i].revents == 0)
				continue;
			auto found = fClients.find(entries[i].fd);
			if (found != fClients.end() && !Serve(*found->second))
				Drop(entries[i].fd);
		}
	}
	RemoveFiles();
}


void
Registrar::AcceptAll()
{
	int fd;
	PeerCredentials peer;
	while (fListener.Accept(&fd, &peer) == B_OK)
		fClients[fd] = std::make_unique<Client>(fd, peer.pid);
}


bool
Registrar::Serve(Client& client)
{
	bool drained;
	status_t status = client.socket.Receive(&drained);
	if (status != B_OK)
		return status == B_WOULD_BLOCK;

	FrameHeader header;
	while ((status = client.socket.Reader().Peek(&header)) == B_OK) {
		BMessage request;
		if (client.socket.Reader().Take(&request) != B_OK)
			return false;
		BMessage reply((uint32)B_REPLY);
		Handle(client, request, &reply);
		if ((header.flags & kFrameWantsReply) != 0
			&& client.socket.Reply(header.serial, reply,
				deadline_after(kReplyWriteTimeout)) != B_OK)
			return false;
	}
	return status == B_WOULD_BLOCK;
}


void
Registrar::Handle(Client& client, BMessage& request, BMessage* reply)
{
	switch (request.what) {
		case kRegisterApp:
			HandleRegister(client, request, reply);
			break;
		case kUnregisterApp:
			if (client.registered) {
				client.registered = false;
				AppGone(client.peer);
			}
			break;
		case kActivateApp: {
			int32 team;
			if (request.FindInt32("team", &team) != B_OK)
				SetError(reply, B_BAD_VALUE);
			else if (fApps.Find(team) == nullptr)
				SetError(reply, B_BAD_TEAM_ID);
			else
				SetActive(team);
			break;
		}
		case kGetAppInfo:
			HandleAppInfo(request, reply);
			break;
		case kGetAppList:
			HandleAppList(request, reply);
			break;
		default:
			SetError(reply, B_BAD_VALUE);
			break;
	}
}


void
Registrar::HandleRegister(Client& client, BMessage& request, BMessage* reply)
{
	const char* signature;
	int32 thread;
	int32 flags;
	if (client.registered || request.FindString("signature", &signature) != B_OK
		|| strlen(signature) >= B_MIME_TYPE_LENGTH
		|| request.FindInt32("thread", &thread) != B_OK
		|| request.FindInt32("flags", &flags) != B_OK
		|| fApps.Find(client.peer) != nullptr) {
		SetError(reply, B_BAD_VALUE);
		return;
	}

	// The team is who the kernel says is at the other end, whatever the
	// request claims.
	AppRecord record;
	record.team = client.peer;
	record.serving = client.peer;
	record.thread = thread;
	record.flags = (uint32)flags;
	record.signature = signature;
	record.IdentifyExecutable();

	if (const AppRecord* running = fApps.FindConflict(record)) {
		team_id runningTeam = running->team;
		SetActive(runningTeam);
		SetError(reply, B_ALREADY_RUNNING);
		reply->AddInt32("team", runningTeam);
		return;
	}
	fApps.Add(record);
	client.registered = true;

	bool wasActive;
	if (request.FindBool("active", &wasActive) == B_OK && wasActive
		&& fActive < 0)
		SetActive(record.team);
}


void
Registrar::HandleAppInfo(BMessage& request, BMessage* reply)
{
	int32 team;
	const char* signature;
	const AppRecord* record = nullptr;
	if (request.FindInt32("team", &team) == B_OK) {
		record = fApps.Find(team);
		if (record == nullptr) {
			SetError(reply, B_BAD_TEAM_ID);
			return;
		}
	} else if (request.FindString("signature", &signature) == B_OK) {
		record = fApps.FindSignature(signature);
		if (record == nullptr) {
			SetError(reply, B_NAME_NOT_FOUND);
			return;
		}
	} else {
		SetError(reply, B_BAD_VALUE);
		return;
	}
	AddAppInfo(reply, *record);
}


void
Registrar::HandleAppList(BMessage& request, BMessage* reply)
{
	const char* signature = nullptr;
	request.FindString("signature", &signature);
	for (const AppRecord& record : fApps.All()) {
		if (signature == nullptr
			|| strcasecmp(record.signature.c_str(), signature) == 0)
			reply->AddInt32("team", record.team);
	}
}


void
Registrar::Drop(int fd)
{
	auto found = fClients.find(fd);
	if (found == fClients.end())
		return;
	// The registration's connection closing is the end of its application,
	// also of one that crashed.
	if (found->second->registered)
		AppGone(found->second->peer);
	fClients.erase(found);
}


void
Registrar::SetActive(team_id team)
{
	fActive = team;
	fPage.Publish(fApps.Find(team));
}


void
Registrar::AppGone(team_id team)
{
	if (!fApps.Remove(team))
		return;
	if (fActive == team)
		SetActive(-1);
	if (fApps.IsEmpty())
		fIdleSince = system_time();
}

}	// namespace kits
