// Program resources: compiled in by rescomp, listed by listres, kept by
// strip, and read strictly from damaged files.
#include <cstring>
#include <fstream>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ResourceFormat.h"
#include "ResourceReader.h"
#include "TestEnvironment.h"

using kits::ProgramResource;
using kits::ResourceReader;

namespace {

std::string
ProgramBytes(const char* name)
{
	return ReadWholeFile(BinaryPath(name));
}


CommandResult
RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
	return RunCommand(ProgramCommand(program, arguments), {}, 20.0);
}


// Runs the same checks for the built program and its stripped copy, once through listres' output
// and once through ResourceReader. A failed ASSERT leaves just this helper; the calling test goes
// on after it.
void
ExpectListsTheTestProgramsResources(const std::string& path)
{
	CommandResult listed = RunTool("listres", { path });
	ASSERT_EQ(listed.status, 0) << listed.err;
	// The sizes count the NUL that ends a text: each of the two strings has 34 characters and is
	// listed with 35 bytes. Each line is searched for on its own, so neither their order nor
	// further resources matter.
	const char* expected[] = {
		"'MIMS'       1  BEOS:APP_SIG                  35  "
			"\"application/x-vnd.kits-test-single\"\n",
		"'APPF'       1  BEOS:APP_FLAGS                 4  0\n",
		"'MIMS'       2  BEOS:TYPE                     35  "
			"\"application/x-vnd.Be-elfexecutable\"\n",
		"'MICN'     101  BEOS:M:STD_ICON              256  \n",
	};
	for (const char* line : expected)
		EXPECT_NE(listed.out.find(line), std::string::npos) << listed.out;

	ResourceReader reader;
	ASSERT_EQ(reader.SetTo(path.c_str()), B_OK);
	// Starts at a value other than the expected 0, so a lookup that leaves it untouched cannot
	// pass.
	int32 flags = -1;
	EXPECT_EQ(reader.FindInt32(kits::kAppFlagsType, kits::kAppFlagsName, &flags),
		B_OK);
	EXPECT_EQ(flags, 0);
	const ProgramResource* icon = reader.Find('MICN', "BEOS:M:STD_ICON");
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(icon->id, 101);
	// The icon is 256 bytes, 16 rows of 16 pixels, so index 16 + 5 is the sixth pixel of the
	// second row. A shifted or cut icon would show here.
	EXPECT_EQ((uint8)icon->data[16 + 5], 0x3f);
}


// A block of resources as rescomp writes it, with one resource.
std::string
Block(uint16 kind, const std::string& name, const std::string& data)
{
	// Low byte first whatever the host's byte order: 46 becomes 2e 00 00 00.
	auto put32 = [](std::string* out, uint32 value) {
		for (int shift = 0; shift < 32; shift += 8)
			*out += (char)(value >> shift);
	};
	// An entry is a head of 16 bytes (type, id, name length in two bytes, kind, a zero byte, data
	// size), then the name and the data without padding. The lengths are taken from the arguments,
	// so bad content still comes with matching sizes.
	std::string entry;
	put32(&entry, 'MIMS');
	put32(&entry, 1);
	entry += (char)(name.size() & 0xff);
	entry += (char)(name.size() >> 8);
	entry += (char)kind;
	entry += '\0';
	put32(&entry, (uint32)data.size());
	entry += name + data;
	std::string block;
	put32(&block, kits::kResourceMagic);
	// The explicit length keeps the three NULs; built from the plain literal, the string would end
	// after its first byte.
	block += std::string("\x01\x00\x00\x00", 4);
	put32(&block, 1);
	// The size covers the block's own head of 16 bytes too. The name "BEOS:TYPE" with 5 bytes of
	// data gives an entry of 16 + 9 + 5 = 30 and a block size of 46.
	put32(&block, (uint32)(16 + entry.size()));
	return block + entry;
}


// Where the resource section of a sound program file begins.
size_t
ResourceSectionOffset(const std::string& program)
{
	// Copied out rather than cast, since the bytes of a string need not be aligned for the ELF
	// structures. Nothing is checked against the file's size, hence the need for a sound file.
	Elf64_Ehdr header;
	memcpy(&header, program.data(), sizeof(header));
	std::vector<Elf64_Shdr> sections(header.e_shnum);
	memcpy(sections.data(), program.data() + header.e_shoff,
		sections.size() * sizeof(Elf64_Shdr));
	const char* names = program.data() + sections[header.e_shstrndx].sh_offset;
	for (const Elf64_Shdr& section : sections) {
		if (strcmp(names + section.sh_name, kits::kResourceSectionName) == 0)
			return section.sh_offset;
	}
	// 0 can stand for "not found" because the ELF header occupies the start of the file.
	return 0;
}

}	// namespace


TEST(ResourcesTest, ListsTheResourcesOfAProgramAlsoWhenStripped)
{
	ExpectListsTheTestProgramsResources(BinaryPath("single_launch_peer"));

	if (access("/usr/bin/strip", X_OK) != 0)
		GTEST_SKIP() << "no strip here";
	TestEnvironment scratch;
	std::string copy = scratch.Root() + "/stripped";
	WriteWholeFile(copy, ProgramBytes("single_launch_peer"));
	chmod(copy.c_str(), 0755);
	// strip rewrites the file in place, so it gets a copy and the built program stays as it is for
	// other tests.
	CommandResult stripped = RunCommand({ "/usr/bin/strip", "--strip-all",
		copy }, {});
	ASSERT_EQ(stripped.status, 0) << stripped.err;
	// Shows that strip did remove something; otherwise the second listing would prove nothing.
	ASSERT_LT(ReadWholeFile(copy).size(), ProgramBytes("single_launch_peer").size());
	ExpectListsTheTestProgramsResources(copy);
}


TEST(ResourcesTest, ListresFailsForFilesWithoutResources)
{
	TestEnvironment scratch;
	std::string text = scratch.WriteConfigFile("notes.txt", "no program\n");
	// Covers a sound program without the section, a file that is no ELF, a missing path and a
	// folder. Each must fail with its own message and print nothing to standard output.
	struct {
		std::string path;
		const char* message;
	} cases[] = {
		{ BinaryPath("scripting_peer"), "carries no resources" },
		{ text, "is no program file" },
		{ scratch.Root() + "/missing", "cannot be read" },
		{ scratch.Root(), "is no program file" },
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.path);
		CommandResult result = RunTool("listres", { test.path });
		EXPECT_EQ(result.status, 1);
		EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
		EXPECT_TRUE(result.out.empty());
	}
}


TEST(ResourcesTest, RefusesDamagedProgramFiles)
{
	std::string program = ProgramBytes("single_launch_peer");
	ASSERT_GT(program.size(), sizeof(Elf64_Ehdr));
	Elf64_Ehdr header;
	memcpy(&header, program.data(), sizeof(header));
	size_t block = ResourceSectionOffset(program);
	ASSERT_NE(block, 0u);

	// Overwrites bytes in a copy and keeps the length, so each case differs from the sound program
	// in one field. The range must lie inside the program.
	auto patched = [&](size_t offset, const void* bytes, size_t size) {
		std::string copy = program;
		memcpy(copy.data() + offset, bytes, size);
		return copy;
	};
	// Ten bytes before the end there is no room for even one section header of 64 bytes.
	uint64 pastTheEnd = program.size() - 10;
	// Valid indexes end at e_shnum - 1.
	uint16 badIndex = header.e_shnum + 3;
	uint32 manyResources = 4000;
	// Less than the 16 bytes of the block's own head.
	uint32 wrongSize = 12;
	uint16 badEntrySize = 12;
	// The offsets block + 8 and block + 12 are the count and size fields in the order Block writes
	// them. A file with no section headers is well formed, so it reports a missing name rather
	// than bad data.
	struct {
		const char* name;
		std::string bytes;
		status_t expected;
	} cases[] = {
		{ "empty", "", B_BAD_TYPE },
		{ "only the ELF header", program.substr(0, sizeof(Elf64_Ehdr)), B_BAD_DATA },
		{ "cut inside the sections", program.substr(0, header.e_shoff + 100),
			B_BAD_DATA },
		{ "section table past the end", patched(offsetof(Elf64_Ehdr, e_shoff),
			&pastTheEnd, 8), B_BAD_DATA },
		{ "name table out of range", patched(offsetof(Elf64_Ehdr, e_shstrndx),
			&badIndex, 2), B_BAD_DATA },
		{ "section header size", patched(offsetof(Elf64_Ehdr, e_shentsize),
			&badEntrySize, 2), B_BAD_DATA },
		{ "resource count", patched(block + 8, &manyResources, 4), B_BAD_DATA },
		{ "block size", patched(block + 12, &wrongSize, 4), B_BAD_DATA },
		{ "no section headers", patched(offsetof(Elf64_Ehdr, e_shnum), "\0\0", 2),
			B_NAME_NOT_FOUND },
	};
	TestEnvironment scratch;
	std::string path = scratch.Root() + "/damaged";
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		WriteWholeFile(path, test.bytes);
		ResourceReader reader;
		EXPECT_EQ(reader.SetTo(path.c_str()), test.expected);
		EXPECT_TRUE(reader.Resources().empty());
	}
}


TEST(ResourcesTest, ParsesBlocksStrictly)
{
	std::vector<ProgramResource> resources;
	std::string good = Block(kits::kTextResource, "BEOS:TYPE", std::string("text\0", 5));
	ASSERT_EQ(ResourceReader::Parse(good.data(), good.size(), &resources), B_OK);
	ASSERT_EQ(resources.size(), 1u);
	EXPECT_EQ(resources[0].name, "BEOS:TYPE");

	// The first case finds the vector still holding the resource parsed above, so the check for
	// emptiness also shows that a failed Parse clears old results.
	struct {
		const char* name;
		std::string bytes;
	} cases[] = {
		{ "no NUL at the text's end", Block(kits::kTextResource, "name", "text") },
		{ "NUL inside a text", Block(kits::kTextResource, "name",
			std::string("te\0xt\0", 6)) },
		{ "int32 of three bytes", Block(kits::kInt32Resource, "name", "abc") },
		{ "unknown kind", Block(7, "name", "abcd") },
		{ "empty name", Block(kits::kRawResource, "", "abcd") },
		{ "NUL in the name", Block(kits::kRawResource, std::string("na\0me", 5),
			"abcd") },
		{ "bytes left over", good.substr(0, 12) + std::string("\x30\0\0\0", 4)
			+ good.substr(16) + "zzzz" },
		{ "cut short", good.substr(0, good.size() - 1) },
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(ResourceReader::Parse(test.bytes.data(), test.bytes.size(),
			&resources), B_BAD_DATA);
		EXPECT_TRUE(resources.empty());
	}
}


TEST(ResourcesTest, RescompRefusesBadDefinitionsWithTheLine)
{
	// 1023 bytes, one short of the 1024 that a 32 by 32 icon takes.
	std::string icon = "bytes {";
	for (int i = 0; i < 1023; i++)
		icon += " 1f";
	icon += " }";
	struct {
		const char* name;
		std::string text;
		const char* message;
	} cases[] = {
		{ "short type code", "resource 'MIM' 1 \"n\" text \"x\"", ":1: " },
		{ "name without quotes", "\nresource 'MIMS' 1 name text \"x\"", ":2: " },
		{ "id that is no number", "resource 'MIMS' one \"n\" text \"x\"", ":1: " },
		{ "unknown value", "resource 'MIMS' 1 \"n\" float 1.5", ":1: " },
		{ "open text", "resource 'MIMS' 1 \"n\" text \"x\n\"", ":1: " },
		{ "int32 out of range", "resource 'APPF' 1 \"n\" int32 4294967296",
			":1: " },
		{ "odd hex digits", "resource 'RAWT' 1 \"n\" bytes {\n 0f f\n}", ":2: " },
		{ "icon of the wrong size", "resource 'ICON' 101 \"n\" " + icon, ":1: " },
		{ "same type and id twice", "resource 'MIMS' 1 \"a\" text \"x\"\n"
			"resource 'MIMS' 1 \"b\" text \"y\"", ":2: " },
		{ "stray word", "resource 'MIMS' 1 \"a\" text \"x\" extra", ":1: " },
	};
	TestEnvironment scratch;
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		std::string definition = scratch.WriteConfigFile("bad.rdef", test.text);
		std::string output = scratch.Root() + "/out.cpp";
		CommandResult result = RunTool("rescomp", { definition, output });
		EXPECT_EQ(result.status, 1);
		EXPECT_NE(result.err.find(std::string("bad.rdef") + test.message),
			std::string::npos) << result.err;
		// The output path is the same in each round, so a source left by one case would fail the
		// later ones as well.
		EXPECT_NE(access(output.c_str(), F_OK), 0) << "a source was written";
	}
}
