#include "SharedRosterPage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kits {

namespace {

// A registrar killed between the two steps of a change leaves the counter
// odd for good; a reader gives up after this many tries instead of spinning
// for ever.
const int kMaxReadAttempts = 1 << 16;

}	// namespace


SharedRosterPage&
SharedRosterPage::Default()
{
	static SharedRosterPage& page = *new SharedRosterPage;
	return page;
}


status_t
SharedRosterPage::Adopt(int descriptor)
{
	if (descriptor < 0)
		return B_BAD_VALUE;
	// Sealed so that nobody can shrink it: the mapping can never point past
	// its end, so a read never faults.
	const int required = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
	int seals = fcntl(descriptor, F_GET_SEALS);
	struct stat st;
	if (seals < 0 || (seals & required) != required
		|| fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)
		|| st.st_size != (off_t)kRosterPageSize) {
		close(descriptor);
		return B_BAD_DATA;
	}
	void* mapped = mmap(nullptr, kRosterPageSize, PROT_READ, MAP_SHARED,
		descriptor, 0);
	int error = errno;
	close(descriptor);
	if (mapped == MAP_FAILED)
		return errno_to_status(error);
	const RosterPage* page = (const RosterPage*)mapped;
	if (page->magic != kRosterPageMagic || page->version != kRosterPageVersion) {
		munmap(mapped, kRosterPageSize);
		return B_BAD_DATA;
	}
	fPage.store(page, std::memory_order_release);
	return B_OK;
}


bool
SharedRosterPage::IsMapped() const
{
	return fPage.load(std::memory_order_acquire) != nullptr;
}


status_t
SharedRosterPage::ReadActive(app_info* info) const
{
	const RosterPage* page = fPage.load(std::memory_order_acquire);
	if (page == nullptr)
		return B_ERROR;

	for (int attempt = 0; attempt < kMaxReadAttempts; attempt++) {
		// An odd counter marks a change under way. With 6 before and after, the copy is whole; 7
		// before, or 6 then 8, means another try.
		uint32 before = page->sequence.load(std::memory_order_acquire);
		if ((before & 1) != 0)
			continue;
		team_id team = page->team;
		thread_id thread = page->thread;
		uint32 flags = page->flags;
		char signature[B_MIME_TYPE_LENGTH];
		memcpy(signature, page->signature, sizeof(signature));
		// Keeps the copying above from moving past the second read of the counter.
		std::atomic_thread_fence(std::memory_order_acquire);
		if (page->sequence.load(std::memory_order_relaxed) != before)
			continue;

		if (team < 0)
			return B_ERROR;
		info->team = team;
		info->thread = thread;
		info->flags = flags;
		memcpy(info->signature, signature, sizeof(signature));
		info->signature[B_MIME_TYPE_LENGTH - 1] = '\0';
		return B_OK;
	}
	return B_ERROR;
}

}	// namespace kits
