// Where the platform's folders lie on Linux.
#ifndef _KITS_PLATFORM_PATHS_H
#define _KITS_PLATFORM_PATHS_H

#include <string>

#include <SupportDefs.h>

namespace kits {

// Maps a path of the platform onto Linux: "/boot/home/config/settings" and
// what lies below it onto $XDG_CONFIG_HOME (else ~/.config), "/boot/home"
// and below onto the home folder; every other path stays as it is. Only whole
// path components match ("/boot/homework" is not under "/boot/home").
std::string map_platform_path(const char* path);

// The user's home folder: $HOME, else the password database's entry.
std::string home_directory();

// The runtime folder of the platform, where the sockets, the registrar's
// pid and its lock live: $XDG_RUNTIME_DIR/kits, else /tmp/kits-<uid>. It is
// made when missing with mode 0700; an existing one must belong to this
// user, be a real folder (no link) and have no access for others, else
// B_NOT_ALLOWED. problem, when given, then tells the folder and why it is
// refused, for a message to people ("the runtime folder /tmp/kits-1000
// belongs to another user (uid 1001)").
status_t runtime_directory(std::string* path, std::string* problem = nullptr);

}	// namespace kits

#endif // _KITS_PLATFORM_PATHS_H
