// COMPOUND_TEXT (the X Consortium's ISO 2022 subset, which Xlib writes for
// titles outside Latin-1) decoded into UTF-8. ASCII, Latin-1 and UTF-8
// segments are decoded here; the other character sets that Xlib designates
// (the ISO 8859 right halves, the Chinese, Japanese and Korean double-byte
// sets) go through iconv. Whatever cannot be decoded becomes U+FFFD; the
// result is always valid UTF-8 within the bound.
//
// One decoder keeps its iconv descriptors open; it is used by one thread.
#ifndef _KITS_COMPOUND_TEXT_H
#define _KITS_COMPOUND_TEXT_H

#include <cstddef>
#include <map>
#include <string>

#include <iconv.h>

#include "PropertyText.h"

namespace kits {

class CompoundText {
public:
	CompoundText() = default;
	~CompoundText();

	CompoundText(const CompoundText&) = delete;
	CompoundText& operator=(const CompoundText&) = delete;

	std::string Decode(const char* bytes, size_t length,
		size_t limit = PropertyText::kMaxBytes);

private:
	// What a graphic byte means where a character set is designated.
	struct Charset {
		enum Kind { kAscii, kLatin1, kUtf8, kConverted, kUnknown };
		Kind kind = kAscii;
		int width = 1;				// bytes per character
		const char* iconvName = nullptr;	// for kConverted
	};

	class Output;

	static Charset Designation94(char final, bool doubleByte);
	static Charset Designation96(char final);
	static Charset ExtendedSegment(const std::string& name);

	// Decodes one run of graphic bytes of a set (with the high bit as
	// the set wants it) into the output.
	void DecodeRun(const Charset& set, const std::string& run, Output& out);
	void Convert(const char* iconvName, int width, const std::string& run,
		Output& out);
	iconv_t Descriptor(const char* iconvName);

	std::map<std::string, iconv_t> fDescriptors;
};

}	// namespace kits

#endif // _KITS_COMPOUND_TEXT_H
