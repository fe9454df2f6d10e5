#include "CompoundText.h"

#include <cerrno>
#include <cstring>

namespace kits {

namespace {

const unsigned char kEscape = 0x1b;
const unsigned char kControlSequence = 0x9b;	// CSI: direction changes
const unsigned char kStartOfText = 0x02;
const unsigned kReplacement = 0xfffd;

}	// namespace


// The decoded text, bounded: once full, everything after is dropped.
class CompoundText::Output {
public:
	explicit Output(size_t limit) : fLimit(limit) {}

	bool Full() const { return fFull; }
	void Add(unsigned codePoint)
	{
		if (!fFull && !PropertyText::Append(fText, codePoint, fLimit))
			fFull = true;
	}
	void AddUtf8(const std::string& bytes)
	{
		if (fFull)
			return;
		bool cut;
		fText += PropertyText::FromUtf8(bytes.data(), bytes.size(),
			fLimit - fText.size(), &cut);
		fFull = cut;
	}
	std::string Take() { return std::move(fText); }

private:
	std::string fText;
	size_t fLimit;
	bool fFull = false;
};


CompoundText::~CompoundText()
{
	for (auto& entry : fDescriptors) {
		if (entry.second != (iconv_t)-1)
			iconv_close(entry.second);
	}
}


CompoundText::Charset
CompoundText::Designation94(char final, bool doubleByte)
{
	Charset set;
	if (!doubleByte) {
		// ASCII, and JIS X 0201 Roman, which differs from it in two
		// symbols only.
		set.kind = final == 'B' || final == 'J' ? Charset::kAscii
			: Charset::kUnknown;
		return set;
	}
	set.width = 2;
	set.kind = Charset::kConverted;
	switch (final) {
		case 'A': set.iconvName = "EUC-CN"; break;	// GB 2312
		case 'B': set.iconvName = "EUC-JP"; break;	// JIS X 0208
		case 'C': set.iconvName = "EUC-KR"; break;	// KS C 5601
		default: set.kind = Charset::kUnknown; break;
	}
	return set;
}


CompoundText::Charset
CompoundText::Designation96(char final)
{
	Charset set;
	set.kind = Charset::kConverted;
	switch (final) {
		case 'A': set.kind = Charset::kLatin1; break;
		case 'B': set.iconvName = "ISO-8859-2"; break;
		case 'C': set.iconvName = "ISO-8859-3"; break;
		case 'D': set.iconvName = "ISO-8859-4"; break;
		case 'F': set.iconvName = "ISO-8859-7"; break;
		case 'G': set.iconvName = "ISO-8859-6"; break;
		case 'H': set.iconvName = "ISO-8859-8"; break;
		case 'L': set.iconvName = "ISO-8859-5"; break;
		case 'M': set.iconvName = "ISO-8859-9"; break;
		case 'T': set.iconvName = "TIS-620"; break;
		case 'b': set.iconvName = "ISO-8859-15"; break;
		default: set.kind = Charset::kUnknown; break;
	}
	return set;
}


CompoundText::Charset
CompoundText::ExtendedSegment(const std::string& name)
{
	std::string lower;
	for (char c : name)
		lower.push_back((char)tolower((unsigned char)c));
	Charset set;
	if (lower == "utf-8")
		set.kind = Charset::kUtf8;
	else if (lower == "iso8859-1")
		set.kind = Charset::kLatin1;
	else
		set.kind = Charset::kUnknown;
	return set;
}


iconv_t
CompoundText::Descriptor(const char* iconvName)
{
	auto found = fDescriptors.find(iconvName);
	if (found != fDescriptors.end())
		return found->second;
	iconv_t descriptor = iconv_open("UTF-8", iconvName);
	fDescriptors[iconvName] = descriptor;
	return descriptor;
}


void
CompoundText::Convert(const char* iconvName, int width, const std::string& run,
	Output& out)
{
	iconv_t descriptor = Descriptor(iconvName);
	if (descriptor == (iconv_t)-1) {
		for (size_t i = 0; i < run.size(); i += width)
			out.Add(kReplacement);
		return;
	}
	iconv(descriptor, NULL, NULL, NULL, NULL);
	char* in = const_cast<char*>(run.data());
	size_t inLeft = run.size();
	std::string converted;
	char buffer[256];
	while (inLeft > 0 && converted.size() < PropertyText::kMaxBytes * 2) {
		char* outAt = buffer;
		size_t outLeft = sizeof(buffer);
		size_t result = iconv(descriptor, &in, &inLeft, &outAt, &outLeft);
		converted.append(buffer, outAt - buffer);
		if (result != (size_t)-1 || errno == E2BIG)
			continue;
		// A byte (or pair) that the set does not define, or one cut short
		// at the end: one replacement, and on after it.
		converted += "\xef\xbf\xbd";
		size_t skip = inLeft < (size_t)width ? inLeft : (size_t)width;
		in += skip;
		inLeft -= skip;
		iconv(descriptor, NULL, NULL, NULL, NULL);
	}
	out.AddUtf8(converted);
}


void
CompoundText::DecodeRun(const Charset& set, const std::string& run, Output& out)
{
	if (run.empty())
		return;
	switch (set.kind) {
		case Charset::kAscii:
			for (unsigned char c : run)
				out.Add(c & 0x7f);
			break;
		case Charset::kLatin1:
			for (unsigned char c : run)
				out.Add(c | 0x80);
			break;
		case Charset::kUtf8:
			out.AddUtf8(run);
			break;
		case Charset::kConverted:
		{
			// The sets are converted in their 8-bit forms (ISO 8859, EUC):
			// every graphic byte with its high bit set.
			std::string high = run;
			for (char& c : high)
				c = (char)((unsigned char)c | 0x80);
			Convert(set.iconvName, set.width, high, out);
			break;
		}
		case Charset::kUnknown:
			for (size_t i = 0; i < run.size(); i += set.width)
				out.Add(kReplacement);
			break;
	}
}


std::string
CompoundText::Decode(const char* bytes, size_t length, size_t limit)
{
	const unsigned char* in = (const unsigned char*)bytes;
	Output out(limit);
	Charset left;		// GL: ASCII at the start
	Charset right;		// GR: the right half of Latin-1 at the start
	right.kind = Charset::kLatin1;
	// Graphic bytes of one set in a row are decoded together, so that
	// double-byte sets and iconv see whole characters.
	const Charset* runSet = nullptr;
	std::string run;
	auto flush = [&]() {
		if (runSet != nullptr)
			DecodeRun(*runSet, run, out);
		run.clear();
		runSet = nullptr;
	};
	auto addGraphic = [&](const Charset& set, unsigned char c) {
		if (runSet != &set)
			flush();
		runSet = &set;
		run.push_back((char)c);
	};

	size_t at = 0;
	while (at < length && !out.Full()) {
		unsigned char c = in[at];
		if (c == '\0')
			break;
		if (c == kEscape) {
			flush();
			// ESC, intermediate bytes (0x20-0x2f), one final byte.
			size_t start = ++at;
			while (at < length && in[at] >= 0x20 && in[at] <= 0x2f)
				at++;
			if (at >= length)
				break;
			std::string intermediate((const char*)in + start, at - start);
			char final = (char)in[at++];
			if (intermediate == "(")
				left = Designation94(final, false);
			else if (intermediate == ")")
				right = Designation94(final, false);
			else if (intermediate == "-")
				right = Designation96(final);
			else if (intermediate == "$(" || intermediate == "$")
				left = Designation94(final, true);
			else if (intermediate == "$)")
				right = Designation94(final, true);
			else if (intermediate == "%" && final == 'G') {
				// UTF-8 up to ESC % @.
				size_t end = at;
				while (end + 2 < length && !(in[end] == kEscape
						&& in[end + 1] == '%' && in[end + 2] == '@'))
					end++;
				if (end + 2 >= length)
					end = length;
				DecodeRun(ExtendedSegment("utf-8"),
					std::string((const char*)in + at, end - at), out);
				at = end < length ? end + 3 : length;
			} else if (intermediate == "%/" && final >= '0' && final <= '4') {
				// An extended segment: two length bytes, the set's name
				// ending in STX, then the bytes.
				if (at + 2 > length)
					break;
				size_t size = (size_t)(in[at] & 0x7f) * 128 + (in[at + 1] & 0x7f);
				at += 2;
				size_t end = at + size < length ? at + size : length;
				const unsigned char* name = in + at;
				const void* stx = memchr(name, kStartOfText, end - at);
				if (stx == NULL) {
					at = end;
					continue;
				}
				std::string setName((const char*)name,
					(const unsigned char*)stx - name);
				size_t data = at + setName.size() + 1;
				DecodeRun(ExtendedSegment(setName),
					std::string((const char*)in + data, end - data), out);
				at = end;
			}
			// Any other sequence designates nothing that is shown.
			continue;
		}
		if (c == kControlSequence) {
			flush();
			// CSI, parameters, one final byte (0x40-0x7e): a direction.
			at++;
			while (at < length && !(in[at] >= 0x40 && in[at] <= 0x7e))
				at++;
			at++;
			continue;
		}
		at++;
		if (c == '\t' || c == '\n') {
			flush();
			out.Add(c);
		} else if (c == ' ') {
			flush();
			out.Add(' ');
		} else if (c >= 0x21 && c <= 0x7e)
			addGraphic(left, c);
		else if (c >= 0xa0)
			addGraphic(right, c);
		// Other control bytes stand for nothing in a title.
	}
	flush();
	return out.Take();
}

}	// namespace kits
