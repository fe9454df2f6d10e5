/*
 * Keeps a NUL-terminated byte string in one heap buffer that the object owns. Assignments go
 * through _Assign and appends through _AppendBytes or the repeated-character Append, and all of
 * them get their room from _Reserve. fCapacity leaves out the terminator, so the buffer has
 * fCapacity + 1 bytes; fData may be null while the string is empty, which String() hides by
 * returning "". When memory runs out, an assignment leaves the string empty and an append leaves
 * it unchanged, and neither reports an error.
 */
#include <String.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int32 kMaxLength = INT32_MAX;

// The bytes of string up to its first NUL, but never more than maxLength.
int32
BoundedLength(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return 0;
	return (int32)strnlen(string, (size_t)maxLength);
}

int32
WholeLength(const char* string)
{
	return BoundedLength(string, kMaxLength);
}

} // namespace


BString::BString()
{
}


BString::BString(const char* string)
{
	_Assign(string, WholeLength(string));
}


BString::BString(const char* string, int32 maxLength)
{
	_Assign(string, BoundedLength(string, maxLength));
}


BString::BString(const BString& other)
{
	_Assign(other.fData, other.fLength);
}


BString::BString(BString&& other) noexcept
	:
	fData(other.fData),
	fLength(other.fLength),
	fCapacity(other.fCapacity)
{
	// The buffer now has a new owner; without this reset both destructors would free it.
	other.fData = nullptr;
	other.fLength = 0;
	other.fCapacity = 0;
}


BString::~BString()
{
	_Free();
}


BString&
BString::operator=(const BString& other)
{
	if (&other != this)
		_Assign(other.fData, other.fLength);
	return *this;
}


BString&
BString::operator=(BString&& other) noexcept
{
	// Moving a string onto itself would free the buffer and then lose its content.
	if (&other != this) {
		_Free();
		fData = other.fData;
		fLength = other.fLength;
		fCapacity = other.fCapacity;
		other.fData = nullptr;
		other.fLength = 0;
		other.fCapacity = 0;
	}
	return *this;
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


const char*
BString::String() const
{
	return fData != nullptr ? fData : "";
}


BString&
BString::SetTo(const char* string)
{
	return _Assign(string, WholeLength(string));
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	return _Assign(string, BoundedLength(string, maxLength));
}


int32
BString::FindFirst(const char* text, int32 fromOffset) const
{
	if (fromOffset < 0)
		fromOffset = 0;
	// An offset equal to fLength is still valid, because an empty text is found there: in "abc",
	// offset 3 gives 3 and offset 4 gives B_ERROR.
	if (fromOffset > fLength)
		return B_ERROR;
	int32 textLength = WholeLength(text);
	if (textLength == 0)
		return fromOffset;
	// This also turns away a string with no buffer, so memmem never sees a null fData.
	if (textLength > fLength - fromOffset)
		return B_ERROR;
	const void* found = memmem(fData + fromOffset, (size_t)(fLength - fromOffset),
		text, (size_t)textLength);
	return found != nullptr ? (int32)((const char*)found - fData) : B_ERROR;
}


int32
BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		fromOffset = 0;
	// NUL is the terminator and not content, so it is never found.
	if (c == '\0' || fromOffset >= fLength)
		return B_ERROR;
	const void* found = memchr(fData + fromOffset, c, (size_t)(fLength - fromOffset));
	return found != nullptr ? (int32)((const char*)found - fData) : B_ERROR;
}


BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	if (length < 0)
		return into._Assign(nullptr, 0);
	// 64 bits, so that fromOffset + length cannot overflow.
	int64 start = fromOffset < 0 ? 0 : fromOffset;
	// The end counts from fromOffset as given, not from the clipped start: offset -2 with length 5
	// ends at 3 and copies bytes 0 to 2. Offset -5 with length 2 ends before the start and copies
	// nothing.
	int64 end = (int64)fromOffset + length;
	if (start > fLength)
		start = fLength;
	if (end > fLength)
		end = fLength;
	if (end < start)
		end = start;
	return into._Assign(String() + start, (int32)(end - start));
}


BString&
BString::Truncate(int32 newLength, bool lazy)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength >= fLength)
		return *this;
	// The string had at least one byte to get here, so fData is not null.
	fLength = newLength;
	fData[fLength] = '\0';
	// A lazy cut keeps the whole buffer, which later appends can fill without allocating.
	if (!lazy) {
		if (fLength == 0) {
			_Free();
		} else {
			// A failed shrink keeps the larger buffer, which is still valid.
			char* smaller = (char*)realloc(fData, (size_t)fLength + 1);
			if (smaller != nullptr) {
				fData = smaller;
				fCapacity = fLength;
			}
		}
	}
	return *this;
}


BString&
BString::Append(const char* string)
{
	return _AppendBytes(string, WholeLength(string));
}


BString&
BString::Append(const char* string, int32 length)
{
	return _AppendBytes(string, BoundedLength(string, length));
}


BString&
BString::Append(const BString& string)
{
	return _AppendBytes(string.fData, string.fLength);
}


BString&
BString::Append(char c, int32 count)
{
	// The limit is tested by subtraction because fLength + count could overflow int32. A NUL is
	// refused since it would end the string early for C functions while fLength counted on.
	if (c == '\0' || count <= 0 || count > kMaxLength - fLength)
		return *this;
	if (!_Reserve(fLength + count))
		return *this;
	memset(fData + fLength, c, (size_t)count);
	fLength += count;
	fData[fLength] = '\0';
	return *this;
}


BString&
BString::operator<<(int32 value)
{
	char digits[16];
	snprintf(digits, sizeof(digits), "%" PRId32, value);
	return Append(digits);
}


BString&
BString::operator<<(uint32 value)
{
	char digits[16];
	snprintf(digits, sizeof(digits), "%" PRIu32, value);
	return Append(digits);
}


BString&
BString::operator<<(int64 value)
{
	// The longest value, -9223372036854775808, takes 20 characters and a NUL.
	char digits[24];
	snprintf(digits, sizeof(digits), "%" PRId64, value);
	return Append(digits);
}


char
BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= fLength)
		return '\0';
	return fData[index];
}


int
BString::Compare(const char* string) const
{
	return strcmp(String(), string != nullptr ? string : "");
}


int
BString::Compare(const BString& string) const
{
	// Neither side holds a NUL, so comparing the common part and then the
	// lengths orders exactly as strcmp does.
	int32 common = fLength < string.fLength ? fLength : string.fLength;
	int result = common > 0 ? memcmp(fData, string.fData, (size_t)common) : 0;
	if (result != 0)
		return result;
	return fLength < string.fLength ? -1 : (fLength > string.fLength ? 1 : 0);
}


bool
BString::operator==(const BString& string) const
{
	return fLength == string.fLength
		&& (fLength == 0 || memcmp(fData, string.fData, (size_t)fLength) == 0);
}


bool
BString::_Reserve(int32 newLength)
{
	if (newLength <= fCapacity && fData != nullptr)
		return true;
	// Grow by doubling so that repeated appends stay linear, but fall back
	// to the exact size when the larger block cannot be had.
	int64 wanted = (int64)fCapacity * 2;
	// From a capacity of 10, a request for 11 gets 20 and a request for 50 gets 50.
	if (wanted < newLength)
		wanted = newLength;
	if (wanted > kMaxLength)
		wanted = kMaxLength;
	char* grown = (char*)realloc(fData, (size_t)wanted + 1);
	if (grown == nullptr && wanted > newLength) {
		wanted = newLength;
		grown = (char*)realloc(fData, (size_t)wanted + 1);
	}
	// A failed realloc leaves the old block alone, so fData and fCapacity still describe it.
	if (grown == nullptr)
		return false;
	fData = grown;
	fCapacity = (int32)wanted;
	return true;
}


void
BString::_Free()
{
	free(fData);
	fData = nullptr;
	fLength = 0;
	fCapacity = 0;
}


BString&
BString::_Assign(const char* bytes, int32 length)
{
	// This case must come before _Reserve, whose realloc could move the buffer away from under
	// bytes.
	if (length > 0 && fData != nullptr && bytes >= fData && bytes < fData + fCapacity + 1) {
		// The bytes are part of this string (CopyInto onto itself): they
		// fit the buffer they are in.
		memmove(fData, bytes, (size_t)length);
		fLength = length;
		fData[fLength] = '\0';
		return *this;
	}
	// When room cannot be had, the old content is dropped too, so a caller never mistakes it for
	// the new value.
	if (length <= 0 || !_Reserve(length)) {
		fLength = 0;
		if (fData != nullptr)
			fData[0] = '\0';
		return *this;
	}
	memcpy(fData, bytes, (size_t)length);
	fLength = length;
	fData[fLength] = '\0';
	return *this;
}


BString&
BString::_AppendBytes(const char* bytes, int32 length)
{
	if (length <= 0 || length > kMaxLength - fLength)
		return *this;
	// Appending a part of this string: the buffer may move when it grows.
	bool own = fData != nullptr && bytes >= fData && bytes < fData + fCapacity + 1;
	// Remembered as a distance, since a pointer into the old block is worthless after a move:
	// bytes at fData + 3 are found again at the new fData + 3.
	ptrdiff_t ownOffset = own ? bytes - fData : 0;
	if (!_Reserve(fLength + length))
		return *this;
	if (own)
		bytes = fData + ownOffset;
	memmove(fData + fLength, bytes, (size_t)length);
	fLength += length;
	fData[fLength] = '\0';
	return *this;
}


bool
operator==(const char* a, const BString& b)
{
	return b == a;
}


bool
operator!=(const char* a, const BString& b)
{
	return b != a;
}


bool
operator<(const char* a, const BString& b)
{
	// The operands are swapped, so the sign is too: a is less than b exactly when b compares
	// greater than a.
	return b.Compare(a) > 0;
}
