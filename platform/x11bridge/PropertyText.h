// Texts that X clients put into window properties, made into UTF-8 that the
// platform can pass on: valid UTF-8 (each ill-formed sequence becomes one
// U+FFFD), cut at the first NUL, and never longer than a bound, cut at a
// character's edge. Any client on the display can write any bytes there.
#ifndef _KITS_PROPERTY_TEXT_H
#define _KITS_PROPERTY_TEXT_H

#include <cstddef>
#include <string>

namespace kits {

class PropertyText {
public:
	// How much of a title the bridge keeps, in bytes of UTF-8.
	static constexpr size_t kMaxBytes = 4096;

	// UTF8_STRING: the bytes as they are, where they are valid. *cut tells
	// whether the bound left something out.
	static std::string FromUtf8(const char* bytes, size_t length,
		size_t limit = kMaxBytes, bool* cut = nullptr);
	// STRING: ISO 8859-1.
	static std::string FromLatin1(const char* bytes, size_t length,
		size_t limit = kMaxBytes);

	// Whether the bytes are UTF-8 as they stand.
	static bool IsValidUtf8(const char* bytes, size_t length);

	// Appends one code point (U+FFFD for one that is not a character) when
	// it still fits; false when it does not.
	static bool Append(std::string& text, unsigned codePoint, size_t limit);
	// The length of the valid sequence at the start of bytes, 0 when
	// ill-formed (or cut short); *consumed tells how many bytes make the
	// ill-formed part (its longest well-begun prefix, at least one).
	static size_t ValidSequence(const unsigned char* bytes, size_t length,
		size_t* consumed);
};

}	// namespace kits

#endif // _KITS_PROPERTY_TEXT_H
