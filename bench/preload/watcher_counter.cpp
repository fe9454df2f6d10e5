// Preloaded into tobrel by bench_watcher_allocations: counts, on the
// watcher thread alone, the heap allocations and the pauses (every snooze is
// one clock_nanosleep), into a file that the benchmark reads while the
// program runs. The watcher thread is known by its name, which it has by
// its first pause; what it allocates before that is not counted.
//
//	TOBREL_COUNT_FILE	the file (made by the benchmark, WatcherCounts long)
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "watcher_counts.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

enum ThreadKind : int { kUnknown = 0, kWatcher, kOther };

// Constant-initialised, so touching them never allocates.
thread_local int tKind = kUnknown;
WatcherCounts* sCounts = nullptr;

typedef int (*SleepFunction)(clockid_t, int, const timespec*, timespec*);
std::atomic<SleepFunction> sRealSleep{nullptr};


__attribute__((constructor)) void
MapCounts()
{
	const char* path = getenv("TOBREL_COUNT_FILE");
	if (path == nullptr)
		return;
	int fd = open(path, O_RDWR | O_CLOEXEC);
	if (fd < 0)
		return;
	void* mapped = mmap(nullptr, sizeof(WatcherCounts), PROT_READ | PROT_WRITE,
		MAP_SHARED, fd, 0);
	close(fd);
	if (mapped != MAP_FAILED)
		sCounts = static_cast<WatcherCounts*>(mapped);
}


inline void
CountAllocation()
{
	if (tKind == kWatcher && sCounts != nullptr)
		__atomic_fetch_add(&sCounts->allocations, 1, __ATOMIC_RELAXED);
}

}	// namespace


extern "C" {

void*
malloc(size_t size)
{
	CountAllocation();
	return __libc_malloc(size);
}


void*
calloc(size_t count, size_t size)
{
	CountAllocation();
	return __libc_calloc(count, size);
}


void*
realloc(void* pointer, size_t size)
{
	CountAllocation();
	return __libc_realloc(pointer, size);
}


void*
memalign(size_t alignment, size_t size)
{
	CountAllocation();
	return __libc_memalign(alignment, size);
}


void*
aligned_alloc(size_t alignment, size_t size)
{
	CountAllocation();
	return __libc_memalign(alignment, size);
}


int
posix_memalign(void** pointer, size_t alignment, size_t size)
{
	CountAllocation();
	*pointer = __libc_memalign(alignment, size);
	return *pointer != nullptr ? 0 : ENOMEM;
}


int
clock_nanosleep(clockid_t clock, int flags, const timespec* request,
	timespec* remaining)
{
	if (tKind == kUnknown) {
		char name[16] = {};
		prctl(PR_GET_NAME, name, 0, 0, 0);
		tKind = strcmp(name, kWatcherThreadName) == 0 ? kWatcher : kOther;
		if (tKind == kWatcher && sCounts != nullptr)
			__atomic_store_n(&sCounts->thread, gettid(), __ATOMIC_RELAXED);
	}
	if (tKind == kWatcher && sCounts != nullptr)
		__atomic_fetch_add(&sCounts->pauses, 1, __ATOMIC_RELAXED);
	SleepFunction real = sRealSleep.load(std::memory_order_acquire);
	if (real == nullptr) {
		real = (SleepFunction)dlsym(RTLD_NEXT, "clock_nanosleep");
		sRealSleep.store(real, std::memory_order_release);
	}
	return real(clock, flags, request, remaining);
}

}	// extern "C"
