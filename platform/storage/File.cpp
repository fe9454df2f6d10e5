#include <File.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "PlatformPaths.h"

namespace {

const off_t kLargestOffset = std::numeric_limits<off_t>::max();

int
OpenFlags(uint32 openMode)
{
	// B_OPEN_AT_END places the position at the end once; it does not make
	// every write an append, so WriteAt writes where it is told.
	int flags = (int)(openMode & O_ACCMODE)
		| (int)(openMode & (B_CREATE_FILE | B_ERASE_FILE | B_FAIL_IF_EXISTS));
	// O_NONBLOCK: opening a FIFO or a device never waits; cleared again once
	// the node is known to be a regular file.
	return flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
}


status_t
OpenError(int error)
{
	switch (error) {
		case ENXIO:		// a socket, or a FIFO without a reader
			return B_NOT_A_FILE;
		case ENOTDIR:	// a file stands where the path needs a folder
			return B_ENTRY_NOT_FOUND;
		default:
			return errno_to_status(error);
	}
}


// Never more than a single call may report, nor past the largest offset.
size_t
ClampedSize(off_t position, size_t size)
{
	size = std::min(size, (size_t)SSIZE_MAX);
	return (size_t)std::min((off_t)size, kLargestOffset - position);
}

}	// namespace


BFile::BFile()
{
}


BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}


BFile::~BFile()
{
}


status_t
BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	fMode = 0;
	fPosition = 0;
	if (path == nullptr)
		return fCStatus = B_BAD_VALUE;

	std::string linuxPath = kits::map_platform_path(path);
	int fd = open(linuxPath.c_str(), OpenFlags(openMode), 0644);
	if (fd < 0)
		return fCStatus = OpenError(errno);

	struct stat st;
	if (fstat(fd, &st) != 0) {
		int error = errno;
		close(fd);
		return fCStatus = errno_to_status(error);
	}
	if (!S_ISREG(st.st_mode)) {
		close(fd);
		return fCStatus = S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_NOT_A_FILE;
	}
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
		int error = errno;
		close(fd);
		return fCStatus = errno_to_status(error);
	}

	fFd = fd;
	fMode = openMode;
	if ((openMode & B_OPEN_AT_END) != 0)
		fPosition = st.st_size;
	return fCStatus = B_OK;
}


bool
BFile::IsReadable() const
{
	return fCStatus == B_OK && (fMode & O_ACCMODE) != B_WRITE_ONLY;
}


bool
BFile::IsWritable() const
{
	return fCStatus == B_OK && (fMode & O_ACCMODE) != B_READ_ONLY;
}


// Reads until size bytes or the end of the file: one call of pread may give
// less than asked (Linux gives at most about 2 GiB a call).
ssize_t
BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (!IsReadable())
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	size = ClampedSize(position, size);
	size_t done = 0;
	while (done < size) {
		ssize_t count = pread(fFd, (char*)buffer + done, size - done,
			position + (off_t)done);
		if (count < 0) {
			if (errno == EINTR)
				continue;
			return done > 0 ? (ssize_t)done : errno_to_status(errno);
		}
		if (count == 0)
			break;
		done += (size_t)count;
	}
	return (ssize_t)done;
}


ssize_t
BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (!IsWritable())
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	size = ClampedSize(position, size);
	size_t done = 0;
	while (done < size) {
		ssize_t count = pwrite(fFd, (const char*)buffer + done, size - done,
			position + (off_t)done);
		if (count < 0) {
			if (errno == EINTR)
				continue;
			return done > 0 ? (ssize_t)done : errno_to_status(errno);
		}
		if (count == 0)
			break;
		done += (size_t)count;
	}
	return (ssize_t)done;
}


off_t
BFile::Seek(off_t position, uint32 whence)
{
	if (fCStatus != B_OK)
		return fCStatus;
	off_t base;
	switch (whence) {
		case SEEK_SET:
			base = 0;
			break;
		case SEEK_CUR:
			base = fPosition;
			break;
		case SEEK_END: {
			status_t status = GetSize(&base);
			if (status != B_OK)
				return status;
			break;
		}
		default:
			return B_BAD_VALUE;
	}
	if (position > 0 && base > kLargestOffset - position)
		return B_FILE_TOO_LARGE;
	off_t target = base + position;
	if (target < 0)
		return B_BAD_VALUE;
	fPosition = target;
	return fPosition;
}


off_t
BFile::Position() const
{
	if (fCStatus != B_OK)
		return fCStatus;
	return fPosition;
}


status_t
BFile::SetSize(off_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (!IsWritable())
		return B_NOT_ALLOWED;
	if (size < 0)
		return B_BAD_VALUE;
	while (ftruncate(fFd, size) != 0) {
		if (errno != EINTR)
			return errno_to_status(errno);
	}
	return B_OK;
}
