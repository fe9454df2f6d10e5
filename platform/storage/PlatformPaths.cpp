#include "PlatformPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kits {

namespace {

const char kHomePrefix[] = "/boot/home";
const char kSettingsPrefix[] = "/boot/home/config/settings";

// The rest of path after prefix ("" or starting with '/') when prefix is
// a whole-component prefix of path; NULL otherwise.
const char*
RestAfter(const char* path, const char* prefix)
{
	size_t length = strlen(prefix);
	if (strncmp(path, prefix, length) != 0)
		return nullptr;
	const char* rest = path + length;
	return rest[0] == '\0' || rest[0] == '/' ? rest : nullptr;
}


// base followed by rest ("" or "/..."), without doubling the slash when
// base is the root folder.
std::string
Join(std::string base, const char* rest)
{
	while (base.size() > 1 && base.back() == '/')
		base.pop_back();
	if (base == "/" && rest[0] == '/')
		base.clear();
	return base + rest;
}


bool
IsAbsolute(const char* path)
{
	return path != nullptr && path[0] == '/';
}


std::string
ConfigDirectory()
{
	// The XDG rule: a value that is empty or not absolute is ignored.
	const char* config = getenv("XDG_CONFIG_HOME");
	if (IsAbsolute(config))
		return config;
	return Join(home_directory(), "/.config");
}


std::string
PasswordDatabaseHome()
{
	long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
	std::vector<char> buffer(suggested > 0 ? (size_t)suggested : 4096);
	while (true) {
		passwd entry;
		passwd* result = nullptr;
		int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(),
			&result);
		if (error == ERANGE && buffer.size() < 1024 * 1024) {
			buffer.resize(buffer.size() * 2);
			continue;
		}
		if (error == 0 && result != nullptr && IsAbsolute(result->pw_dir))
			return result->pw_dir;
		return "/";
	}
}


// A folder that may hold the platform's runtime folder: a folder of this
// user's that no one else may write to (unless sticky, as /tmp is).
bool
IsUsableRuntimeBase(const char* path)
{
	if (!IsAbsolute(path))
		return false;
	struct stat st;
	if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
		return false;
	if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
		return false;
	return access(path, R_OK | W_OK | X_OK) == 0;
}


std::string
RuntimeDirectoryPath()
{
	const char* base = getenv("XDG_RUNTIME_DIR");
	if (IsUsableRuntimeBase(base))
		return Join(base, "/kits");
	return "/tmp/kits-" + std::to_string(geteuid());
}


// The folder must be a real folder (not a link to one), this user's, and
// closed to everyone else: other users' processes must not reach the sockets
// inside it. problem tells why one is refused.
status_t
CheckRuntimeDirectory(const std::string& path, bool justMade,
	std::string* problem)
{
	int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0) {
		int error = errno;
		struct stat st;
		if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
			*problem = "is a symbolic link, not a folder of its own";
		else if (error == ENOTDIR)
			*problem = "is not a folder";
		else
			*problem = strerror(error);
		return error == ELOOP || error == ENOTDIR
			? B_NOT_ALLOWED : errno_to_status(error);
	}
	// The umask may have taken bits away from a folder just made.
	if (justMade)
		fchmod(fd, S_IRWXU);
	struct stat st;
	bool statted = fstat(fd, &st) == 0;
	close(fd);
	if (!statted) {
		*problem = strerror(errno);
		return B_NOT_ALLOWED;
	}
	char text[80];
	if (st.st_uid != geteuid()) {
		snprintf(text, sizeof(text), "belongs to another user (uid %u)",
			(unsigned)st.st_uid);
	} else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
		snprintf(text, sizeof(text), "is open to other users (mode %04o, "
			"not 0700)", (unsigned)(st.st_mode & 07777));
	} else {
		return B_OK;
	}
	*problem = text;
	return B_NOT_ALLOWED;
}

}	// namespace


std::string
map_platform_path(const char* path)
{
	if (path == nullptr)
		return std::string();
	if (const char* rest = RestAfter(path, kSettingsPrefix))
		return Join(ConfigDirectory(), rest);
	if (const char* rest = RestAfter(path, kHomePrefix))
		return Join(home_directory(), rest);
	return path;
}


std::string
home_directory()
{
	const char* home = getenv("HOME");
	if (IsAbsolute(home))
		return home;
	return PasswordDatabaseHome();
}


status_t
runtime_directory(std::string* path, std::string* problem)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string directory = RuntimeDirectoryPath();
	std::string why;
	status_t status;
	bool justMade = mkdir(directory.c_str(), S_IRWXU) == 0;
	if (!justMade && errno != EEXIST) {
		status = errno_to_status(errno);
		why = std::string("cannot be made: ") + strerror(errno);
	} else {
		status = CheckRuntimeDirectory(directory, justMade, &why);
	}
	if (status != B_OK) {
		if (problem != nullptr)
			*problem = "the runtime folder " + directory + " " + why;
		return status;
	}
	*path = directory;
	return B_OK;
}

}	// namespace kits
