// A growable array of trivially copyable items that keeps up to N of them
// inside itself and only goes to the heap beyond that. A message field keeps
// its items in one of these, so a field of one small value costs no
// allocation of its own.
//
// KeepOnHeap() makes the items live on the heap from then on, copies
// included: pointers into them then stay valid when the vector itself is
// moved (as when the field list of a message grows). Texts of a message are
// kept that way, since callers hold on to the pointer FindString gives.
//
// Running out of memory is reported (false), never thrown.
#ifndef _KITS_SMALL_VECTOR_H
#define _KITS_SMALL_VECTOR_H

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace kits {

template<typename T, size_t N>
class SmallVector {
	static_assert(std::is_trivially_copyable_v<T>);
	static_assert(N > 0);

public:
	SmallVector() = default;

	SmallVector(const SmallVector& other)
		:
		fKeepOnHeap(other.fKeepOnHeap)
	{
		// A copy that cannot get its memory stays empty; the callers that
		// copy whole messages accept that as they accept std::bad_alloc.
		Append(other.Data(), other.Size());
	}

	SmallVector(SmallVector&& other) noexcept
	{
		TakeFrom(other);
	}

	SmallVector& operator=(const SmallVector& other)
	{
		if (this != &other) {
			Clear();
			fKeepOnHeap = other.fKeepOnHeap;
			Append(other.Data(), other.Size());
		}
		return *this;
	}

	SmallVector& operator=(SmallVector&& other) noexcept
	{
		if (this != &other) {
			FreeHeap();
			TakeFrom(other);
		}
		return *this;
	}

	~SmallVector()
	{
		FreeHeap();
	}

	size_t Size() const { return fSize; }
	bool IsEmpty() const { return fSize == 0; }
	T* Data() { return fHeap != nullptr ? fHeap : fInline; }
	const T* Data() const { return fHeap != nullptr ? fHeap : fInline; }
	T& operator[](size_t index) { assert(index < fSize); return Data()[index]; }
	const T& operator[](size_t index) const { assert(index < fSize); return Data()[index]; }

	void KeepOnHeap() { fKeepOnHeap = true; }

	// Makes room for capacity items in all.
	bool Reserve(size_t capacity)
	{
		if (capacity <= Capacity() && (fHeap != nullptr || !fKeepOnHeap))
			return true;
		if (capacity < fSize)
			capacity = fSize;
		if (capacity == 0)
			capacity = 1;
		if (capacity > SIZE_MAX / sizeof(T))
			return false;
		T* heap = (T*)realloc(fHeap, capacity * sizeof(T));
		if (heap == nullptr)
			return false;
		if (fHeap == nullptr && fSize > 0)
			memcpy(heap, fInline, fSize * sizeof(T));
		fHeap = heap;
		fCapacity = capacity;
		return true;
	}

	bool Append(const T* items, size_t count)
	{
		return Replace(fSize, 0, items, count);
	}

	// Replaces removeCount items from position on with count new ones.
	bool Replace(size_t position, size_t removeCount, const T* items,
		size_t count)
	{
		assert(position <= fSize && removeCount <= fSize - position);
		size_t newSize = fSize - removeCount + count;
		if (newSize < fSize - removeCount)
			return false;
		if (newSize > Capacity() || (fKeepOnHeap && fHeap == nullptr && newSize > 0)) {
			if (!Reserve(Grown(newSize)))
				return false;
		}
		T* data = Data();
		size_t tail = fSize - position - removeCount;
		if (tail > 0 && count != removeCount) {
			memmove(data + position + count, data + position + removeCount,
				tail * sizeof(T));
		}
		if (count > 0)
			memcpy(data + position, items, count * sizeof(T));
		fSize = newSize;
		return true;
	}

	// Drops the items but keeps the memory for reuse.
	void Clear() { fSize = 0; }

private:
	size_t Capacity() const { return fHeap != nullptr ? fCapacity : N; }

	size_t Grown(size_t needed) const
	{
		size_t doubled = Capacity() * 2;
		return doubled > needed && doubled > Capacity() ? doubled : needed;
	}

	void FreeHeap()
	{
		free(fHeap);
		fHeap = nullptr;
		fCapacity = 0;
		fSize = 0;
	}

	// Takes over the items of other, which is left empty.
	void TakeFrom(SmallVector& other)
	{
		fKeepOnHeap = other.fKeepOnHeap;
		fSize = other.fSize;
		if (other.fHeap != nullptr) {
			fHeap = other.fHeap;
			fCapacity = other.fCapacity;
			other.fHeap = nullptr;
			other.fCapacity = 0;
		} else {
			fHeap = nullptr;
			fCapacity = 0;
			if (fSize > 0)
				memcpy(fInline, other.fInline, fSize * sizeof(T));
		}
		other.fSize = 0;
	}

	T* fHeap = nullptr;		// NULL while the items fit inline
	size_t fSize = 0;
	size_t fCapacity = 0;	// of fHeap
	bool fKeepOnHeap = false;
	// Aligned for the largest of the kits' values (int64, double), so that
	// callers may read a fixed-size item of a message in place.
	alignas(alignof(T) > 8 ? alignof(T) : 8) T fInline[N];
};

}	// namespace kits

#endif // _KITS_SMALL_VECTOR_H
