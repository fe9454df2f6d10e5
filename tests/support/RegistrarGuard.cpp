#include "PeerTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "Transport.h"

std::string
KitsRuntimeDir(const TestEnvironment& environment)
{
	return environment.RuntimeDir() + "/kits";
}


std::unique_ptr<ChildProcess>
StartProgram(const TestEnvironment& environment, const std::string& program,
	const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = { BinaryPath(program) };
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	static int count = 0;
	std::string base = environment.Root() + "/" + program + "-"
		+ std::to_string(++count);
	return std::make_unique<ChildProcess>(argv, environment.ChildEnvironment(),
		base + ".out", base + ".err");
}


bool
WaitForTeam(pid_t team, double seconds)
{
	return WaitUntil([&] { return kits::Transport::Probe(team, NULL) == B_OK; },
		seconds);
}


pid_t
RegistrarPid(const TestEnvironment& environment)
{
	std::ifstream in(KitsRuntimeDir(environment) + "/registrar.pid");
	long pid = -1;
	if (!(in >> pid))
		return -1;
	return (pid_t)pid;
}


bool
IsProcessAlive(pid_t pid)
{
	if (pid <= 0)
		return false;
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(in, line))
		return false;
	size_t close = line.rfind(')');
	return close != std::string::npos && close + 2 < line.size()
		&& line[close + 2] != 'Z' && line[close + 2] != 'X';
}


namespace {

bool
IsRegistrar(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
	std::string name;
	return std::getline(in, name) && name == "registrar";
}

}	// namespace


void
RegistrarGuard::Stop()
{
	pid_t pid = RegistrarPid(fEnvironment);
	if (pid <= 0 || !IsRegistrar(pid))
		return;
	kill(pid, SIGTERM);
	if (!WaitUntil([&] { return !IsProcessAlive(pid); }, 3.0))
		kill(pid, SIGKILL);
	WaitUntil([&] { return !IsProcessAlive(pid); }, 3.0);
}
