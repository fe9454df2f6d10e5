/*
 * Keeps one RosterPage in a sealed memory file and rewrites it in place under a sequence counter.
 * Publish has an effect only after Create has succeeded; both use the one writable mapping, which
 * lives until the destructor. Publish makes the counter odd, writes the fields and makes it even
 * again, so a reader that meets an odd or changed number knows its copy may be torn.
 */
#include "RosterPagePublisher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kits {

namespace {

// What the page is sealed against once the registrar has mapped it for
// writing; readers insist on the first three (RosterPage.h).
const int kPageSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE
	| F_SEAL_SEAL;


std::string
Failed(const char* what, int error)
{
	return std::string("the shared roster page: ") + what + ": "
		+ strerror(error);
}

}	// namespace


RosterPagePublisher::~RosterPagePublisher()
{
	if (fPage != nullptr)
		munmap(fPage, kRosterPageSize);
	if (fFD >= 0)
		close(fFD);
}


status_t
RosterPagePublisher::Create(std::string* problem)
{
	int fd = memfd_create("kits-roster-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (fd < 0) {
		*problem = Failed("memfd_create", errno);
		return errno_to_status(errno);
	}
	// The memory is had now, or the error told now: never a SIGBUS on the
	// first write through the mapping.
	int error = posix_fallocate(fd, 0, (off_t)kRosterPageSize);
	void* mapped = MAP_FAILED;
	if (error != 0) {
		*problem = Failed("reserving its memory", error);
	} else {
		mapped = mmap(nullptr, kRosterPageSize, PROT_READ | PROT_WRITE,
			MAP_SHARED, fd, 0);
		if (mapped == MAP_FAILED) {
			error = errno;
			*problem = Failed("mmap", error);
		}
	}
	// Sealing has to follow mmap: F_SEAL_FUTURE_WRITE refuses new writable mappings but leaves the
	// existing one usable.
	if (mapped != MAP_FAILED && fcntl(fd, F_ADD_SEALS, kPageSeals) != 0) {
		error = errno;
		*problem = Failed("sealing it", error);
		munmap(mapped, kRosterPageSize);
		mapped = MAP_FAILED;
	}
	if (mapped == MAP_FAILED) {
		close(fd);
		return errno_to_status(error);
	}

	// The members are set only once every step has succeeded, so after a failure Descriptor()
	// still gives -1 and Publish does nothing.
	fFD = fd;
	fPage = new(mapped) RosterPage;
	fPage->magic = kRosterPageMagic;
	fPage->version = kRosterPageVersion;
	fPage->sequence.store(0, std::memory_order_relaxed);
	fPage->team = -1;
	fPage->thread = -1;
	fPage->flags = 0;
	memset(fPage->signature, 0, sizeof(fPage->signature));
	return B_OK;
}


void
RosterPagePublisher::Publish(const AppRecord* active)
{
	if (fPage == nullptr)
		return;
	uint32 sequence = fPage->sequence.load(std::memory_order_relaxed);
	fPage->sequence.store(sequence + 1, std::memory_order_relaxed);
	// Keeps the field writes below from being seen before the odd number. From 4, the counter goes
	// to 5 here and to 6 at the end.
	std::atomic_thread_fence(std::memory_order_release);

	fPage->team = active != nullptr ? active->team : -1;
	fPage->thread = active != nullptr ? active->thread : -1;
	fPage->flags = active != nullptr ? active->flags : 0;
	// Clearing the whole field and copying at most its size less one keeps a terminating zero and
	// leaves no tail of a longer, earlier signature.
	memset(fPage->signature, 0, sizeof(fPage->signature));
	if (active != nullptr) {
		memcpy(fPage->signature, active->signature.c_str(),
			std::min(active->signature.size(), sizeof(fPage->signature) - 1));
	}

	fPage->sequence.store(sequence + 2, std::memory_order_release);
}

}	// namespace kits
