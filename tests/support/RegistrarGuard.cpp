/*
 * Derives the paths of a session's sockets and pid file from its runtime folder, and ends the
 * registrar through them. The guard's destructor and Stop both lead to StopRegistrar, which
 * returns early when the process is already gone.
 */
#include "RegistrarGuard.h"

#include <csignal>
#include <fstream>

#include "ProcessInfo.h"
#include "RegistrarProtocol.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"

namespace {

pid_t
PidInFile(const std::string& path)
{
	std::ifstream in(path);
	long pid = -1;
	if (!(in >> pid))
		return -1;
	return (pid_t)pid;
}


bool
IsRegistrar(pid_t pid)
{
	// A pid file can outlive its process and the id can be given to another one, so the name is
	// checked before a signal is sent.
	std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
	std::string name;
	return std::getline(in, name) && name == "registrar";
}

}	// namespace


std::string
KitsRuntimeDir(const TestEnvironment& environment)
{
	return environment.RuntimeDir() + "/kits";
}


std::string
TeamSocketPath(const TestEnvironment& environment, pid_t team)
{
	return KitsRuntimeDir(environment) + "/team-" + std::to_string(team);
}


std::string
RegistrarSocketPath(const TestEnvironment& environment)
{
	return KitsRuntimeDir(environment) + "/" + kits::kRegistrarSocketName;
}


pid_t
RegistrarPid(const TestEnvironment& environment)
{
	return PidInFile(KitsRuntimeDir(environment) + "/" + kits::kRegistrarPidFileName);
}


void
StopRegistrar(const std::string& kitsRuntimeDir)
{
	pid_t pid = PidInFile(kitsRuntimeDir + "/" + kits::kRegistrarPidFileName);
	if (pid <= 0 || !IsRegistrar(pid))
		return;
	kill(pid, SIGTERM);
	if (!WaitUntil([&] { return !IsProcessAlive(pid); }, 3.0))
		kill(pid, SIGKILL);
	// Passes at once if SIGTERM was enough; after SIGKILL it gives the process time to go.
	WaitUntil([&] { return !IsProcessAlive(pid); }, 3.0);
}


void
RegistrarGuard::Stop()
{
	StopRegistrar(KitsRuntimeDir(fEnvironment));
}
