// Bytes of the two files, shown so that a reader tells apart what Tobrel
// tells apart: in double quotes, with a carriage return, a line feed, a tab
// and every other control byte escaped (\r, \n, \t, \x01), as are the quote
// and the backslash; valid UTF-8 as it is, any other byte above 127 as \xNN.
// A long text is cut after the first bytes, and its length is said.
#ifndef BYTE_TEXT_H
#define BYTE_TEXT_H

#include <string>
#include <string_view>

class ByteText {
public:
	static constexpr size_t kShownBytes = 200;

	static std::string Quoted(std::string_view bytes, size_t limit = kShownBytes);

private:
	// The length of the valid UTF-8 sequence at bytes[at] of two to four
	// bytes, or 0.
	static size_t _SequenceLength(std::string_view bytes, size_t at);
};

#endif // BYTE_TEXT_H
