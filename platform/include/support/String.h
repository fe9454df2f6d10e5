// BString: text on the heap, always NUL-terminated, measured in bytes.
//
// Every offset and length is a byte count (int32). A string never holds a
// NUL byte: whatever is set or appended ends at its first NUL. String()
// never answers NULL; an empty string answers "".
//
// Running out of memory never crashes: SetTo and the copies leave the string
// empty, Append and operator<< leave it unchanged, so the failure shows as a
// length that did not grow. A NULL text is taken as "".
#ifndef _SUPPORT_STRING_H
#define _SUPPORT_STRING_H

#include <SupportDefs.h>

class BString {
public:
	BString();
	BString(const char* string);
	// At most maxLength bytes of string, fewer when a NUL comes first.
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	BString(BString&& other) noexcept;
	~BString();

	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* string);

	const char* String() const;
	int32 Length() const { return fLength; }
	bool IsEmpty() const { return fLength == 0; }

	BString& SetTo(const char* string);
	// Copies at most maxLength bytes, stopping early at a NUL; a negative
	// maxLength gives an empty string.
	BString& SetTo(const char* string, int32 maxLength);

	// Offset of the first match at or after fromOffset, or B_ERROR (-1).
	// A fromOffset below 0 is taken as 0; past the end there is no match.
	// An empty text matches at fromOffset when that lies within the string
	// (the end included).
	int32 FindFirst(const char* text, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;

	// Sets into to the bytes [fromOffset, fromOffset + length) clipped to
	// this string; a negative length gives an empty target. into may be
	// this string itself.
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;

	// Keeps the first newLength bytes (nothing when below 0). A lazy
	// truncation keeps the buffer for later growth; otherwise it is shrunk.
	BString& Truncate(int32 newLength, bool lazy = true);

	BString& Append(const char* string);
	// At most length bytes of string, fewer when a NUL comes first.
	BString& Append(const char* string, int32 length);
	BString& Append(const BString& string);
	// Appending a NUL byte leaves the string as it is.
	BString& Append(char c, int32 count = 1);

	BString& operator+=(const char* string) { return Append(string); }
	BString& operator+=(const BString& string) { return Append(string); }
	BString& operator+=(char c) { return Append(c); }

	BString& operator<<(const char* string) { return Append(string); }
	BString& operator<<(const BString& string) { return Append(string); }
	BString& operator<<(char c) { return Append(c); }
	// Numbers in decimal, signed where the type is.
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);

	// The byte at index, or 0 outside the string.
	char ByteAt(int32 index) const;
	char operator[](int32 index) const { return ByteAt(index); }

	// Byte-wise, as strcmp: below 0, 0 or above 0.
	int Compare(const char* string) const;
	int Compare(const BString& string) const;

	bool operator==(const BString& string) const;
	bool operator!=(const BString& string) const { return !(*this == string); }
	bool operator<(const BString& string) const { return Compare(string) < 0; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }
	bool operator<(const char* string) const { return Compare(string) < 0; }

private:
	// Makes room for newLength bytes and the NUL after them; false when
	// memory ran out (the string is then unchanged).
	bool _Reserve(int32 newLength);
	void _Free();
	BString& _Assign(const char* bytes, int32 length);
	BString& _AppendBytes(const char* bytes, int32 length);

	char* fData = nullptr;		// NULL while nothing was ever allocated
	int32 fLength = 0;
	int32 fCapacity = 0;		// bytes that fit before the NUL
};

bool operator==(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);
bool operator<(const char* a, const BString& b);

#endif // _SUPPORT_STRING_H
