// listres FILE
//
// Lists the resources a program file carries: type code, id, name, size,
// and the value of text and int32 ones. Exit status 1, with a message,
// when the file cannot be read, is no program, or carries no resources; 2
// for a wrong command line.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "ResourceFormat.h"
#include "ResourceReader.h"
#include "ToolArguments.h"

namespace {

// Takes the bytes from the highest down, so 0x43535452 reads 'CSTR'. A byte that does not print
// becomes a dot, which keeps the code four characters wide. The unsigned char cast matters because
// isprint is undefined for negative values.
std::string
TypeCode(type_code type)
{
	std::string text = "'";
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = (char)((type >> shift) & 0xff);
		text += isprint((unsigned char)c) ? c : '.';
	}
	return text + "'";
}


// Escapes quotes, backslashes, newlines and tabs so that these cannot break the one line that each
// resource gets.
std::string
Quoted(const std::string& text)
{
	std::string result = "\"";
	for (char c : text) {
		if (c == '"' || c == '\\')
			result += '\\';
		if (c == '\n')
			result += "\\n";
		else if (c == '\t')
			result += "\\t";
		else
			result += c;
	}
	return result + "\"";
}


std::string
Value(const kits::ProgramResource& resource)
{
	const std::string& data = resource.data;
	switch (resource.kind) {
		case kits::kTextResource:
			// The last byte is left out as the text's terminator. For empty data the subtraction
			// wraps to npos, and substr still gives an empty string.
			return Quoted(data.substr(0, data.size() - 1));
		case kits::kInt32Resource: {
			const unsigned char* bytes = (const unsigned char*)data.data();
			// Lowest byte first, whatever the host's byte order: 2c 01 00 00 is 300. The data must
			// hold at least four bytes. The top byte is widened to uint32 before the shift so that
			// it does not run into the sign bit of an int.
			uint32 value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)
				| ((uint32)bytes[3] << 24);
			return std::to_string((int32)value);
		}
		default:
			return "";
	}
}


const char* const kUsage =
	"usage: listres FILE\n"
	"       listres --help\n"
	"\n"
	"Lists the resources that a program file of the platform carries in\n"
	"itself (its signature, launch flags, file type and icons), one a line:\n"
	"the type code, the id, the name, the size in bytes and, for text and\n"
	"int32 resources, the value.\n"
	"\n"
	"Exit status: 0 when it listed them; 1 when FILE cannot be read, is no\n"
	"program file or carries no resources; 2 for a wrong command line.\n"
	"\n"
	"Example:\n"
	"  listres \"$(command -v tobrel)\"\n";


// Each text completes a sentence that begins with the file's name.
const char*
Problem(status_t status)
{
	switch (status) {
		case B_BAD_TYPE:
			return "is no program file";
		case B_NAME_NOT_FOUND:
			return "carries no resources";
		case B_BAD_DATA:
			return "has malformed headers or resources";
		default:
			return "cannot be read";
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	if (ToolArguments::AsksForHelp(argc, argv)) {
		fputs(kUsage, stdout);
		return 0;
	}
	if (argc != 2) {
		fprintf(stderr, "usage: listres FILE (listres --help tells more)\n");
		return 2;
	}
	kits::ResourceReader reader;
	status_t status = reader.SetTo(argv[1]);
	// A readable program with an empty list is turned into an error here, so it shares the message
	// and exit status 1 below.
	if (status == B_OK && reader.Resources().empty())
		status = B_NAME_NOT_FOUND;
	if (status != B_OK) {
		fprintf(stderr, "listres: %s %s\n", argv[1], Problem(status));
		return 1;
	}

	printf("%-6s  %6s  %-24s  %6s  %s\n", "type", "id", "name", "size", "value");
	for (const kits::ProgramResource& resource : reader.Resources()) {
		// The widths repeat those of the heading and must change together with it.
		printf("%-6s  %6d  %-24s  %6zu  %s\n", TypeCode(resource.type).c_str(),
			(int)resource.id, resource.name.c_str(), resource.data.size(),
			Value(resource).c_str());
	}
	return 0;
}
