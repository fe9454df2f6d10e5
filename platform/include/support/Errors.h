// Status codes of the kits. B_OK is zero and every error is negative, so a
// caller can test "< B_OK". The values are this platform's own.
#ifndef _ERRORS_H
#define _ERRORS_H

enum {
	B_OK = 0,
	B_NO_ERROR = 0,
	B_ERROR = -1,

	// General.
	B_NO_MEMORY = -0x7000,
	B_IO_ERROR,
	B_PERMISSION_DENIED,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_BAD_VALUE,
	B_BAD_DATA,
	B_NAME_NOT_FOUND,
	B_NAME_IN_USE,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_NO_INIT,
	B_BUSY,
	B_NOT_ALLOWED,
	B_UNSUPPORTED,

	// Kernel.
	B_BAD_THREAD_ID = -0x6000,
	B_BAD_THREAD_STATE,
	B_NO_MORE_THREADS,
	B_BAD_TEAM_ID,
	B_BAD_PORT_ID,

	// Application kit.
	B_BAD_REPLY = -0x5000,
	B_NO_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_HANDLER,
	B_ALREADY_RUNNING,
	B_BAD_SCRIPT_SYNTAX,
	B_MESSAGE_TOO_BIG,

	// Storage kit.
	B_FILE_ERROR = -0x4000,
	B_ENTRY_NOT_FOUND,
	B_IS_A_DIRECTORY,
	B_NOT_A_FILE,
	B_FILE_TOO_LARGE,
	B_NAME_TOO_LONG,
	B_DEVICE_FULL,
	B_NO_MORE_FDS,
	B_LINK_LIMIT,
	B_NOT_A_DIRECTORY,
};

#ifdef __cplusplus
extern "C" {
#endif
// The status code nearest to a Linux errno value.
int errno_to_status(int error);
// A short text for a status code, for a message to people ("No space left
// on device", "Permission denied", ...).
const char* status_text(int status);
#ifdef __cplusplus
}
#endif

#endif // _ERRORS_H
