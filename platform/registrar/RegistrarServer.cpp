/*
 * Waits with poll on the signal descriptor, the listener and the clients together, then accepts,
 * answers or drops as the entries report. A request passes from the client's frame reader through
 * the roster into a reply on the same socket. Listen must succeed before Run is called.
 */
#include "RegistrarServer.h"

#include <cerrno>
#include <vector>

#include <poll.h>

#include <AppDefs.h>

#include "RegistrarProcess.h"
#include "RegistrarProtocol.h"
#include "SocketWait.h"

namespace kits {

status_t
RegistrarServer::Listen()
{
	return fListener.Listen(kRegistrarSocketName);
}


void
RegistrarServer::Close()
{
	fClients.clear();
	fListener.Close();
}


void
RegistrarServer::Run(const RegistrarProcess& process)
{
	std::vector<pollfd> entries;
	while (true) {
		int timeout;
		if (!process.IdleWait(&timeout))
			break;

		// Rebuilt each round because clients come and go: entry 0 is the signals, 1 the listener,
		// and the clients follow from 2.
		entries.clear();
		entries.push_back({ process.SignalFD(), POLLIN, 0 });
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
			// Looked up by descriptor, as Drop erases from the map; clients accepted in this round
			// are polled in the next.
			auto found = fClients.find(entries[i].fd);
			if (found != fClients.end() && !Serve(*found->second))
				Drop(entries[i].fd);
		}
	}
}


void
RegistrarServer::AcceptAll()
{
	int fd;
	PeerCredentials peer;
	while (fListener.Accept(&fd, &peer) == B_OK)
		fClients[fd] = std::make_unique<Client>(fd, peer.pid);
}


bool
RegistrarServer::Serve(Client& client)
{
	bool drained;
	status_t status = client.socket.Receive(&drained);
	if (status != B_OK)
		return status == B_WOULD_BLOCK;

	FrameReader& reader = client.socket.Reader();
	FrameHeader header;
	// Answers the complete frames already read, since poll reports only bytes still in the socket.
	// Ending with B_WOULD_BLOCK keeps the client.
	while ((status = reader.Peek(&header)) == B_OK) {
		BMessage request;
		if (reader.Take(&request) != B_OK)
			return false;
		BMessage reply((uint32)B_REPLY);
		fRoster.Handle(client.roster, request, &reply);
		if ((header.flags & kFrameWantsReply) != 0
			&& client.socket.Reply(header.serial, reply,
				deadline_after(kReplyWriteTimeout)) != B_OK)
			return false;
	}
	return status == B_WOULD_BLOCK;
}


void
RegistrarServer::Drop(int fd)
{
	auto found = fClients.find(fd);
	if (found == fClients.end())
		return;
	// Goes before the erase, which destroys the RosterClient passed here.
	fRoster.ClientGone(found->second->roster);
	fClients.erase(found);
}

}	// namespace kits
