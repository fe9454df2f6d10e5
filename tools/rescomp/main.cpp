// rescomp DEFINITION OUTPUT.cpp
//
// Compiles a text definition of program resources into a C++ source that
// carries them in the program's resource section (see README.md).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ResourceDefinition.h"
#include "ResourceFormat.h"

namespace {

void
Append16(std::string* out, uint16 value)
{
	*out += (char)(value & 0xff);
	*out += (char)(value >> 8);
}


// Fixes the byte order in the output as lowest first, independent of the machine rescomp runs on;
// 0x4D494D53 is written as 53 4D 49 4D.
void
Append32(std::string* out, uint32 value)
{
	for (int shift = 0; shift < 32; shift += 8)
		*out += (char)((value >> shift) & 0xff);
}


// Lays out a header followed by the entries, which are built first because the header carries the
// total size. Each entry is 16 bytes of fixed fields, then name and data without padding or a
// terminator after the name, so a reader depends on the two lengths. A name "a" with the text "hi"
// takes 16 + 1 + 3 = 20 bytes.
std::string
Block(const std::vector<kits::ProgramResource>& resources)
{
	std::string entries;
	for (const kits::ProgramResource& resource : resources) {
		Append32(&entries, resource.type);
		Append32(&entries, (uint32)resource.id);
		Append16(&entries, (uint16)resource.name.size());
		Append16(&entries, resource.kind);
		Append32(&entries, (uint32)resource.data.size());
		entries += resource.name;
		entries += resource.data;
	}
	std::string block;
	Append32(&block, kits::kResourceMagic);
	Append16(&block, kits::kResourceVersion);
	Append16(&block, 0);
	Append32(&block, (uint32)resources.size());
	// The size includes the header itself, so kResourceHeaderSize has to match the 16 bytes
	// appended here: 4 + 2 + 2 + 4 + 4.
	Append32(&block, (uint32)(kits::kResourceHeaderSize + entries.size()));
	return block + entries;
}


std::string
Source(const std::string& definition, const std::string& block)
{
	std::ostringstream out;
	// The macro brings its own comma, so the attribute list stays valid when it expands to
	// nothing. "used" and "retain" keep the compiler and the linker from dropping an array nobody
	// refers to, and extern gives the const array external linkage.
	out << "// Made by rescomp from " << definition << "; edit that file, not"
		" this one.\n"
		"// The resources lie in an allocated read-only section of their"
		" own, which\n// strip keeps. The section holds the block and nothing"
		" else: clang's address\n// sanitizer would pad it with a red zone.\n\n"
		"#if defined(__clang__)\n"
		"#define KITS_RESOURCES_UNPADDED no_sanitize(\"address\"),\n"
		"#else\n"
		"#define KITS_RESOURCES_UNPADDED\n"
		"#endif\n"
		"__attribute__((section(\"" << kits::kResourceSectionName << "\"),"
		" KITS_RESOURCES_UNPADDED used, retain, aligned(8)))\n"
		"extern const unsigned char kits_program_resources[] = {";
	for (size_t i = 0; i < block.size(); i++) {
		out << (i % 12 == 0 ? "\n\t" : " ");
		char hex[8];
		// The cast stops a negative char from printing as a sign-extended int. "0x0a," and its NUL
		// need 6 of the 8 bytes.
		snprintf(hex, sizeof(hex), "0x%02x,", (unsigned char)block[i]);
		out << hex;
	}
	out << "\n};\n";
	return out.str();
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: rescomp DEFINITION OUTPUT.cpp\n");
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		fprintf(stderr, "rescomp: cannot read %s\n", argv[1]);
		return 1;
	}
	std::ostringstream text;
	text << in.rdbuf();

	ResourceDefinition definition;
	// An empty input file is accepted and yields a block that is only the header.
	if (!definition.Parse(argv[1], text.str())) {
		fprintf(stderr, "rescomp: %s\n", definition.Error().c_str());
		return 1;
	}
	std::string source = Source(argv[1], Block(definition.Resources()));

	// Written beside and moved into place, so a failed run leaves no half
	// source for the build to pick up.
	std::string temporary = std::string(argv[2]) + ".part";
	{
		// The enclosing braces matter: the stream is flushed and closed at their end, before the
		// rename.
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out << source;
		if (!out) {
			fprintf(stderr, "rescomp: cannot write %s\n", argv[2]);
			return 1;
		}
	}
	if (rename(temporary.c_str(), argv[2]) != 0) {
		fprintf(stderr, "rescomp: cannot write %s\n", argv[2]);
		remove(temporary.c_str());
		return 1;
	}
	return 0;
}
