/*
 * Translates errno values into the platform's status codes. Several values can share one status,
 * so the errno cannot be recovered from the result, and whatever is not listed becomes B_IO_ERROR.
 */
#include <Errors.h>

#include <cerrno>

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
		case EAGAIN: return B_WOULD_BLOCK;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EBUSY: return B_BUSY;
		case ESRCH: return B_BAD_THREAD_ID;
		case EEXIST: return B_NAME_IN_USE;
		case EMSGSIZE: return B_MESSAGE_TOO_BIG;
		default: return B_IO_ERROR;
	}
}
