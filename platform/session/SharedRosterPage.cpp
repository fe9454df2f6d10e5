/*
 * Maps the registrar's page read-only and copies the active application's record from it without a
 * lock. Map publishes a checked page through an atomic pointer; ReadActive loads that pointer and
 * retries its copy until the page's counter shows that no change overlapped it.
 */
#include "SharedRosterPage.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegistrarProtocol.h"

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
SharedRosterPage::Map(const std::string& folder)
{
	std::string path = folder + "/" + kRosterPageFileName;
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	struct stat st;
	// The size must match before mapping: touching pages beyond a shorter file's end would raise
	// SIGBUS.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()
		|| st.st_size != (off_t)kRosterPageSize) {
		close(fd);
		return B_BAD_DATA;
	}
	void* mapped = mmap(nullptr, kRosterPageSize, PROT_READ, MAP_SHARED, fd, 0);
	close(fd);
	if (mapped == MAP_FAILED)
		return errno_to_status(errno);
	const RosterPage* page = (const RosterPage*)mapped;
	if (page->magic != kRosterPageMagic || page->version != kRosterPageVersion) {
		munmap(mapped, kRosterPageSize);
		return B_BAD_DATA;
	}
	// Stored only after every check, so a failed Map leaves the earlier page in use.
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
