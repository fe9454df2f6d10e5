// A lock file that lets one process of a kind serve the session at a time.
#ifndef _KITS_LOCK_FILE_H
#define _KITS_LOCK_FILE_H

#include <string>

#include <OS.h>

namespace kits {

// Opens (or makes, mode 0600, never through a link) the file at path and
// takes an exclusive lock on it, waiting up to wait for a holder that is on
// its way out. On B_OK *fd holds the locked file, whose closing (or the
// process's end) lets the lock go; B_BUSY when it is still held after wait,
// else the open's error.
status_t take_lock_file(const std::string& path, bigtime_t wait, int* fd);

}	// namespace kits

#endif // _KITS_LOCK_FILE_H
