/*
 * Turns the text of a definition into a list of resources, stopping at the first error. Parse
 * looks for the word resource and hands over to ParseResource, which reads type, id and name, lets
 * ParseValue fill in the data and has Check compare the result with the resources already
 * accepted. They all pull tokens through NextToken, which advances the shared fPosition and fLine,
 * so the order of the calls is the grammar. A failure travels up as false, with its message in
 * fError.
 */
#include "ResourceDefinition.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "ResourceFormat.h"

namespace {

bool
IsHexDigit(char c)
{
	// The cast is needed because isxdigit is undefined for negative values, which a plain char
	// above 0x7f can have.
	return isxdigit((unsigned char)c) != 0;
}


int
HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	// Holds only for a hex digit, so callers test with IsHexDigit first; 'F' becomes 'f' - 'a' +
	// 10 = 15.
	return tolower((unsigned char)c) - 'a' + 10;
}


// Reads a whole word as an integer: decimal, or hexadecimal after 0x, with
// an optional sign. False when it is not one or leaves the range.
bool
ParseInteger(const std::string& word, int64 minimum, int64 maximum,
	int64 hexMaximum, int64* value)
{
	size_t position = 0;
	bool negative = false;
	if (position < word.size() && (word[position] == '-' || word[position] == '+')) {
		negative = word[position] == '-';
		position++;
	}
	int base = 10;
	if (word.compare(position, 2, "0x") == 0 || word.compare(position, 2, "0X") == 0) {
		base = 16;
		position += 2;
	}
	// An empty word, a lone sign and a bare "0x" all end up here with no digits left.
	if (position == word.size())
		return false;
	int64 result = 0;
	for (; position < word.size(); position++) {
		char c = word[position];
		int digit = base == 16 ? (IsHexDigit(c) ? HexValue(c) : -1)
			: (isdigit((unsigned char)c) ? c - '0' : -1);
		if (digit < 0)
			return false;
		result = result * base + digit;
		// With the 32-bit limits the callers pass, stopping here keeps the next multiplication
		// from overflowing int64. The + 1 lets the magnitude of the minimum through: -2147483648
		// is built as 2147483648 and negated after the loop.
		if (result > std::max(hexMaximum, maximum) + 1)
			return false;
	}
	if (negative)
		result = -result;
	// Hex without a minus sign may reach hexMaximum, so 0xffffffff can pass as a bit pattern where
	// decimal 4294967295 is refused.
	int64 top = base == 16 && !negative ? hexMaximum : maximum;
	if (result < minimum || result > top)
		return false;
	*value = result;
	return true;
}


// The fixed sizes of the icon types.
size_t
RequiredSize(type_code type)
{
	switch (type) {
		case 'ICON':
			return 1024;
		case 'MICN':
			return 256;
		default:
			// Zero stands for no fixed size; Check then accepts data of any length.
			return 0;
	}
}


std::string
TypeName(type_code type)
{
	std::string name = "'";
	// Takes the highest byte first, undoing the packing in ParseResource.
	for (int shift = 24; shift >= 0; shift -= 8)
		name += (char)((type >> shift) & 0xff);
	return name + "'";
}

}	// namespace


// The result is false in every case, so a caller can record the message and give up in one return
// statement.
bool
ResourceDefinition::Fail(int line, const std::string& message)
{
	fError = fFileName + ":" + std::to_string(line) + ": " + message;
	return false;
}


// Skips blanks and comments, then reads one token and leaves fPosition just after it. The end of
// the text is no failure: it gives true with a kEnd token, which the callers refuse while a
// resource is incomplete.
bool
ResourceDefinition::NextToken(Token* token)
{
	*token = Token();
	while (fPosition < fText.size()) {
		char c = fText[fPosition];
		if (c == '\n') {
			fLine++;
			fPosition++;
		} else if (isspace((unsigned char)c)) {
			fPosition++;
		} else if (c == '#') {
			// Stops in front of the newline, so that the outer loop still counts it in fLine.
			while (fPosition < fText.size() && fText[fPosition] != '\n')
				fPosition++;
		} else {
			break;
		}
	}
	token->line = fLine;
	if (fPosition >= fText.size())
		return true;

	char c = fText[fPosition];
	if (c == '{' || c == '}') {
		token->kind = c == '{' ? kOpenBrace : kCloseBrace;
		fPosition++;
		return true;
	}
	if (c == '\'') {
		size_t end = fText.find('\'', fPosition + 1);
		// With the opening quote at 10 and the closing one at 15, 15 - 10 - 1 = 4 characters lie
		// between. The search may cross a line end, but the isprint test below refuses a newline.
		if (end == std::string::npos || end - fPosition - 1 != 4)
			return Fail(fLine, "a type code is four characters in single quotes");
		token->kind = kTypeCode;
		token->text = fText.substr(fPosition + 1, 4);
		for (char part : token->text) {
			if (!isprint((unsigned char)part))
				return Fail(fLine, "a type code is made of printable characters");
		}
		fPosition = end + 1;
		return true;
	}
	if (c == '"') {
		token->kind = kText;
		fPosition++;
		while (true) {
			if (fPosition >= fText.size() || fText[fPosition] == '\n')
				return Fail(token->line, "a text does not end on its line");
			char part = fText[fPosition++];
			if (part == '"')
				return true;
			if (part != '\\') {
				token->text += part;
				continue;
			}
			if (fPosition >= fText.size())
				return Fail(token->line, "a text does not end on its line");
			char escaped = fText[fPosition++];
			switch (escaped) {
				case '"': token->text += '"'; break;
				case '\\': token->text += '\\'; break;
				case 'n': token->text += '\n'; break;
				case 't': token->text += '\t'; break;
				case 'x':
					// Both digits must be there before they are read; \x41 gives 4 * 16 + 1 = 65.
					// \x00 passes here and is refused by the callers that take a text.
					if (fPosition + 2 > fText.size() || !IsHexDigit(fText[fPosition])
						|| !IsHexDigit(fText[fPosition + 1]))
						return Fail(token->line, "\\x takes two hex digits");
					token->text += (char)(HexValue(fText[fPosition]) * 16
						+ HexValue(fText[fPosition + 1]));
					fPosition += 2;
					break;
				default:
					return Fail(token->line,
						std::string("unknown escape \\") + escaped);
			}
		}
	}

	token->kind = kWord;
	// The character that ends the word stays unread, so "bytes{" gives the word and then the
	// brace.
	while (fPosition < fText.size()) {
		char part = fText[fPosition];
		if (isspace((unsigned char)part) || part == '#' || part == '{'
			|| part == '}' || part == '"' || part == '\'')
			break;
		token->text += part;
		fPosition++;
	}
	return true;
}


bool
ResourceDefinition::Parse(const std::string& fileName, const std::string& text)
{
	// Resetting everything lets one object parse several texts. After a failure fResources still
	// holds what was accepted before the error.
	fFileName = fileName;
	fText = text;
	fPosition = 0;
	fLine = 1;
	fResources.clear();
	fError.clear();

	while (true) {
		Token token;
		if (!NextToken(&token))
			return false;
		if (token.kind == kEnd)
			return true;
		if (token.kind != kWord || token.text != "resource")
			return Fail(token.line, "expected \"resource\"");
		if (!ParseResource(token.line))
			return false;
	}
}


bool
ResourceDefinition::ParseResource(int line)
{
	kits::ProgramResource resource;
	Token type, id, name, kind;
	if (!NextToken(&type))
		return false;
	if (type.kind != kTypeCode)
		return Fail(type.line, "expected a type code such as 'MIMS'");
	// The first character ends up in the highest byte: 'MIMS' becomes 0x4D494D53. The cast keeps a
	// negative char from setting the higher bits.
	for (char c : type.text)
		resource.type = (resource.type << 8) | (uint8)c;

	if (!NextToken(&id))
		return false;
	int64 number;
	if (id.kind != kWord || !ParseInteger(id.text,
			std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(),
			std::numeric_limits<int32>::max(), &number))
		return Fail(id.line, "expected the resource's id, an int32");
	resource.id = (int32)number;

	if (!NextToken(&name))
		return false;
	if (name.kind != kText)
		return Fail(name.line, "expected the resource's name in double quotes");
	if (name.text.empty() || name.text.size() > kits::kMaxResourceNameLength
		|| name.text.find('\0') != std::string::npos)
		return Fail(name.line, "a name has 1 to 255 bytes and no NUL");
	resource.name = name.text;

	if (!NextToken(&kind))
		return false;
	if (!ParseValue(kind, &resource))
		return false;
	// Must come before the push_back, or the resource would be found as its own duplicate.
	if (!Check(resource, line))
		return false;
	fResources.push_back(std::move(resource));
	return true;
}


bool
ResourceDefinition::ParseValue(const Token& kind, kits::ProgramResource* resource)
{
	if (kind.kind != kWord)
		return Fail(kind.line, "expected text, int32 or bytes");
	Token value;
	if (kind.text == "text") {
		if (!NextToken(&value))
			return false;
		if (value.kind != kText)
			return Fail(value.line, "expected a text in double quotes");
		if (value.text.find('\0') != std::string::npos)
			return Fail(value.line, "a text has no NUL inside");
		resource->kind = kits::kTextResource;
		resource->data = value.text;
		// The terminator is part of the stored data and its size: "abc" takes 4 bytes, an empty
		// text 1.
		resource->data += '\0';
		return true;
	}
	if (kind.text == "int32") {
		if (!NextToken(&value))
			return false;
		int64 number;
		// Hex may use all 32 bits here, unlike in an id, so 0xffffffff and -1 store the same four
		// bytes.
		if (value.kind != kWord || !ParseInteger(value.text,
				std::numeric_limits<int32>::min(),
				std::numeric_limits<int32>::max(),
				std::numeric_limits<uint32>::max(), &number))
			return Fail(value.line, "expected an int32");
		resource->kind = kits::kInt32Resource;
		uint32 bits = (uint32)number;
		// Stored lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00.
		for (int shift = 0; shift < 32; shift += 8)
			resource->data += (char)((bits >> shift) & 0xff);
		return true;
	}
	if (kind.text == "bytes")
		return ParseBytes(&resource->data);
	return Fail(kind.line, "unknown kind of value \"" + kind.text
		+ "\" (text, int32 or bytes)");
}


bool
ResourceDefinition::ParseBytes(std::string* bytes)
{
	Token token;
	if (!NextToken(&token))
		return false;
	if (token.kind != kOpenBrace)
		return Fail(token.line, "expected { after bytes");
	while (true) {
		if (!NextToken(&token))
			return false;
		if (token.kind == kCloseBrace)
			return true;
		if (token.kind != kWord)
			return Fail(token.line, "expected hex pairs or }");
		const std::string& word = token.text;
		// A pair cannot be split by a blank: "0a1b" is two bytes, while "0 a" fails at the first
		// word.
		if (word.size() % 2 != 0)
			return Fail(token.line, "hex digits come in pairs: \"" + word + "\"");
		for (size_t i = 0; i < word.size(); i += 2) {
			if (!IsHexDigit(word[i]) || !IsHexDigit(word[i + 1]))
				return Fail(token.line, "not a hex pair: \"" + word.substr(i, 2) + "\"");
			*bytes += (char)(HexValue(word[i]) * 16 + HexValue(word[i + 1]));
		}
		if (bytes->size() > kits::kMaxResourceDataSize)
			return Fail(token.line, "too many bytes");
	}
}


bool
ResourceDefinition::Check(const kits::ProgramResource& resource, int line)
{
	size_t required = RequiredSize(resource.type);
	if (required != 0 && resource.data.size() != required) {
		return Fail(line, TypeName(resource.type) + " takes "
			+ std::to_string(required) + " bytes, not "
			+ std::to_string(resource.data.size()));
	}
	// Ids and names need to be unique only within one type, so two types may share either.
	for (const kits::ProgramResource& other : fResources) {
		if (other.type != resource.type)
			continue;
		if (other.id == resource.id)
			return Fail(line, "a second " + TypeName(resource.type) + " with id "
				+ std::to_string(resource.id));
		if (other.name == resource.name)
			return Fail(line, "a second " + TypeName(resource.type) + " named \""
				+ resource.name + "\"");
	}
	// The new resource is not in the list yet, hence >= and not >.
	if (fResources.size() >= kits::kMaxResources)
		return Fail(line, "too many resources");
	return true;
}
