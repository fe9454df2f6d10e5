/*
 * Runs Xvfb as a child in a process group of its own and learns its display number through a pipe.
 * The constructor blocks until the number is in; any failure leaves the display empty, so
 * Running() stays false. Stop() ends and reaps the child, and may be called again.
 */
#include "XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long Xvfb may take to say which display it took.
const int kStartTimeoutMs = 15000;

}	// namespace


const char*
XvfbServer::ProgramPath()
{
	return "/usr/bin/Xvfb";
}


XvfbServer::XvfbServer(int width, int height)
{
	if (access(ProgramPath(), X_OK) != 0)
		return;
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return;
	std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
	std::string fd = std::to_string(pipeEnds[1]);

	fPid = fork();
	if (fPid == 0) {
		setpgid(0, 0);
		close(pipeEnds[0]);
		int null = open("/dev/null", O_RDWR);
		if (null >= 0) {
			dup2(null, STDIN_FILENO);
			dup2(null, STDOUT_FILENO);
			dup2(null, STDERR_FILENO);
		}
		execl(ProgramPath(), ProgramPath(), "-displayfd", fd.c_str(),
			"-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
			(char*)NULL);
		_exit(127);
	}
	// With the parent's copy closed, an Xvfb that dies early ends the read at once instead of
	// using up the timeout.
	close(pipeEnds[1]);
	if (fPid < 0) {
		close(pipeEnds[0]);
		return;
	}

	// Xvfb writes the display number and a line feed once it accepts
	// connections.
	std::string number;
	struct pollfd ready = { pipeEnds[0], POLLIN, 0 };
	// The timeout starts anew for each byte; "99\n" gives ":99".
	while (poll(&ready, 1, kStartTimeoutMs) > 0) {
		char c;
		if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
			break;
		number.push_back(c);
	}
	close(pipeEnds[0]);
	if (number.empty()) {
		Stop();
		return;
	}
	fDisplay = ":" + number;
}


XvfbServer::~XvfbServer()
{
	Stop();
}


void
XvfbServer::Stop()
{
	// Also keeps -1 from reaching kill(), where it would mean every process.
	if (fPid <= 0)
		return;
	kill(fPid, SIGTERM);
	// Up to 2 seconds (200 times 10 ms) to end by itself before the whole group is killed.
	for (int i = 0; i < 200; i++) {
		if (waitpid(fPid, NULL, WNOHANG) == fPid) {
			fPid = -1;
			return;
		}
		usleep(10000);
	}
	kill(-fPid, SIGKILL);
	kill(fPid, SIGKILL);
	waitpid(fPid, NULL, 0);
	fPid = -1;
}


CommandResult
XvfbServer::Xdotool(const std::vector<std::string>& arguments) const
{
	std::vector<std::string> argv = {"/usr/bin/xdotool"};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return RunCommand(argv, {"DISPLAY=" + fDisplay, "PATH=/usr/bin:/bin"}, 15.0);
}
