/*
 * Translates errno values into status codes and status codes into text for people, each through a
 * switch. The two are no exact inverses: where several errno values share a status, its text comes
 * from just one of them, so EPERM becomes B_PERMISSION_DENIED and then reads as strerror(EACCES).
 */
#include <Errors.h>

#include <cerrno>
#include <cstring>

int
errno_to_status(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EACCES: case EPERM: return B_PERMISSION_DENIED;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EISDIR: return B_IS_A_DIRECTORY;
		case EFBIG: case EOVERFLOW: return B_FILE_TOO_LARGE;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case EINVAL: return B_BAD_VALUE;
		case EINTR: return B_INTERRUPTED;
		// EWOULDBLOCK is the same number as EAGAIN on Linux, so this case covers both; a second
		// label for it would not compile.
		case EAGAIN: return B_WOULD_BLOCK;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EBUSY: return B_BUSY;
		case ESRCH: return B_BAD_THREAD_ID;
		case EEXIST: return B_NAME_IN_USE;
		case EMSGSIZE: return B_MESSAGE_TOO_BIG;
		case ENOSPC: case EDQUOT: return B_DEVICE_FULL;
		case EMFILE: case ENFILE: return B_NO_MORE_FDS;
		case ELOOP: return B_LINK_LIMIT;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		// An errno without a case of its own, such as EPIPE, is told as B_IO_ERROR, so callers get
		// a status code in any case.
		default: return B_IO_ERROR;
	}
}


const char*
status_text(int status)
{
	switch (status) {
		case B_OK: return "No error";
		case B_NO_MEMORY: return strerror(ENOMEM);
		case B_PERMISSION_DENIED: return strerror(EACCES);
		case B_ENTRY_NOT_FOUND: return strerror(ENOENT);
		case B_IS_A_DIRECTORY: return strerror(EISDIR);
		case B_FILE_TOO_LARGE: return strerror(EFBIG);
		case B_NAME_TOO_LONG: return strerror(ENAMETOOLONG);
		case B_BAD_VALUE: return strerror(EINVAL);
		case B_INTERRUPTED: return strerror(EINTR);
		case B_WOULD_BLOCK: return strerror(EAGAIN);
		case B_TIMED_OUT: return strerror(ETIMEDOUT);
		case B_BUSY: return strerror(EBUSY);
		case B_NAME_IN_USE: return strerror(EEXIST);
		case B_MESSAGE_TOO_BIG: return strerror(EMSGSIZE);
		case B_NO_MORE_THREADS: return "No more threads can be made";
		case B_NOT_ALLOWED: return "Not allowed";
		case B_BAD_DATA: return "Malformed data";
		case B_IO_ERROR: return strerror(EIO);
		case B_DEVICE_FULL: return strerror(ENOSPC);
		case B_NO_MORE_FDS: return strerror(EMFILE);
		case B_LINK_LIMIT: return strerror(ELOOP);
		case B_NOT_A_DIRECTORY: return strerror(ENOTDIR);
		default: return "Unexpected error";
	}
}
