/*
 * Wraps one Unix stream socket, whose descriptor is the whole state: it is set only after connect
 * has succeeded, and the destructor closes it. Without a connection Send fails, while both waits
 * report a close at once, so a refused connection looks like one that was cut. WaitForClose
 * empties the receive buffer as it goes; WaitForHangUp leaves it as it is.
 */
#include "RawConnection.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>


RawConnection::RawConnection(const std::string& socketPath)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	// The path must fit together with its terminating zero, which the copy below includes.
	if (socketPath.size() >= sizeof(address.sun_path))
		return;
	memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return;
	if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
		close(fd);
		return;
	}
	fFD = fd;
}


RawConnection::~RawConnection()
{
	if (fFD >= 0)
		close(fFD);
}


bool
RawConnection::Send(const std::string& bytes, const std::vector<int>& descriptors)
{
	if (fFD < 0)
		return false;
	iovec vector = { const_cast<char*>(bytes.data()), bytes.size() };
	std::vector<char> control(CMSG_SPACE(sizeof(int) * descriptors.size()));
	msghdr message = {};
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	if (!descriptors.empty()) {
		message.msg_control = control.data();
		message.msg_controllen = control.size();
		cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
		memcpy(CMSG_DATA(header), descriptors.data(),
			sizeof(int) * descriptors.size());
	}
	// Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
	// process.
	return sendmsg(fFD, &message, MSG_NOSIGNAL) == (ssize_t)bytes.size();
}


void
RawConnection::ShutdownWrite()
{
	if (fFD >= 0)
		shutdown(fFD, SHUT_WR);
}


bool
RawConnection::WaitForClose(int milliseconds, std::string* received)
{
	if (fFD < 0)
		return true;
	while (true) {
		pollfd entry = { fFD, POLLIN, 0 };
		if (poll(&entry, 1, milliseconds) <= 0)
			return false;
		char buffer[4096];
		ssize_t got = recv(fFD, buffer, sizeof(buffer), MSG_DONTWAIT);
		// An error such as ECONNRESET counts as a close too; EAGAIN and EINTR only lead to another
		// poll.
		if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
			return true;
		if (got > 0 && received != nullptr)
			received->append(buffer, (size_t)got);
	}
}


bool
RawConnection::WaitForHangUp(int milliseconds)
{
	if (fFD < 0)
		return true;
	// POLLIN is left out, so unread replies do not end the wait. POLLHUP and POLLERR are reported
	// unasked.
	pollfd entry = { fFD, POLLRDHUP, 0 };
	return poll(&entry, 1, milliseconds) == 1
		&& (entry.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}
