/*
 * Keeps a file mapped as shared memory and rewrites the active record in it under a sequence
 * counter, so readers can notice a write in progress without a lock. Create must come first, as
 * Publish does nothing without a mapping. The destructor drops the mapping but leaves the file to
 * Remove.
 */
#include "RosterPagePublisher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "RegistrarProtocol.h"

namespace kits {

RosterPagePublisher::~RosterPagePublisher()
{
	if (fPage != nullptr)
		munmap(fPage, kRosterPageSize);
}


status_t
RosterPagePublisher::Create(const std::string& folder)
{
	fPath = folder + "/" + kRosterPageFileName;
	std::string temporary = fPath + "." + std::to_string(getpid());
	// A leftover from an earlier process with the same id would make O_EXCL fail.
	unlink(temporary.c_str());
	int fd = open(temporary.c_str(),
		O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return errno_to_status(errno);
	void* mapped = MAP_FAILED;
	if (ftruncate(fd, (off_t)kRosterPageSize) == 0) {
		mapped = mmap(nullptr, kRosterPageSize, PROT_READ | PROT_WRITE,
			MAP_SHARED, fd, 0);
	}
	// Saved before close and unlink can overwrite it.
	int error = errno;
	close(fd);
	if (mapped == MAP_FAILED) {
		unlink(temporary.c_str());
		return errno_to_status(error);
	}

	fPage = new(mapped) RosterPage;
	fPage->magic = kRosterPageMagic;
	fPage->version = kRosterPageVersion;
	fPage->sequence.store(0, std::memory_order_relaxed);
	fPage->team = -1;
	fPage->thread = -1;
	fPage->flags = 0;
	memset(fPage->signature, 0, sizeof(fPage->signature));
	if (rename(temporary.c_str(), fPath.c_str()) != 0) {
		error = errno;
		unlink(temporary.c_str());
		return errno_to_status(error);
	}
	return B_OK;
}


void
RosterPagePublisher::Publish(const AppRecord* active)
{
	if (fPage == nullptr)
		return;
	// The sequence is odd while the fields change: from 4 it goes to 5, then to 6. The fence keeps
	// the field writes from showing before the odd value, and the final release store keeps them
	// from showing after the even one.
	uint32 sequence = fPage->sequence.load(std::memory_order_relaxed);
	fPage->sequence.store(sequence + 1, std::memory_order_relaxed);
	std::atomic_thread_fence(std::memory_order_release);

	fPage->team = active != nullptr ? active->team : -1;
	fPage->thread = active != nullptr ? active->thread : -1;
	fPage->flags = active != nullptr ? active->flags : 0;
	// Clears the tail of a longer signature; the copy stops one byte short of the field, so a
	// terminating zero remains.
	memset(fPage->signature, 0, sizeof(fPage->signature));
	if (active != nullptr) {
		memcpy(fPage->signature, active->signature.c_str(),
			std::min(active->signature.size(), sizeof(fPage->signature) - 1));
	}

	fPage->sequence.store(sequence + 2, std::memory_order_release);
}


void
RosterPagePublisher::Remove()
{
	Publish(nullptr);
	if (!fPath.empty())
		unlink(fPath.c_str());
}

}	// namespace kits
