/*
 * Follows text from a file or data source into a BString and on into the settings and window
 * rules. Load is tried on real files in a test environment, while Read gets a scripted source that
 * can fall short, fail and count its calls. The target string starts as "stale" in the loader
 * tests, so a call that left it untouched would be noticed. The last test joins loader, settings
 * and both rule forms, and shows how the line-end style changes their answers.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <DataIO.h>
#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "LiteralWindowRules.h"
#include "NagSettings.h"
#include "SettingsPaths.h"
#include "TestEnvironment.h"
#include "TextFileLoader.h"

namespace {

// A source that hands out at most a fixed number of bytes per read (or an
// error) and counts the reads.
class ScriptedSource : public BPositionIO {
public:
	// A negative limit is an error code that reads return, 0 means that no bytes come, and a
	// positive limit caps a single read.
	ScriptedSource(std::string bytes, ssize_t limit)
		: fBytes(std::move(bytes)), fLimit(limit) {}

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		// Counted before the error check, so a failing read shows up in Reads too.
		fReads++;
		if (fLimit < 0)
			return fLimit;
		// A position at or past the end gives 0, because the unsigned subtraction would otherwise
		// wrap to a huge count.
		size_t available = position < (off_t)fBytes.size() ? fBytes.size() - position : 0;
		size_t count = std::min({size, available, (size_t)fLimit});
		memcpy(buffer, fBytes.data() + position, count);
		return (ssize_t)count;
	}
	ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, uint32) override { return fPosition = position; }
	off_t Position() const override { return fPosition; }

	int Reads() const { return fReads; }

private:
	std::string fBytes;
	ssize_t fLimit;
	off_t fPosition = 0;
	int fReads = 0;
};

std::string
Bytes(const char* bytes, size_t length)
{
	// The length is passed because a plain C string would end at the first NUL and lose the bytes
	// behind it.
	return std::string(bytes, length);
}

TEST(TextFileLoader, LoadsTheBytesUpToTheFirstNul)
{
	struct Case { const char* name; std::string bytes; const char* text; };
	// In nul.txt the NUL is byte 12 of 23, so the 12 bytes before it remain and the NagApp2 line
	// is cut off.
	const Case cases[] = {
		{"plain.txt", "a\nb\n", "a\nb\n"},
		{"crlf.txt", "a\r\nb\r\n", "a\r\nb\r\n"},
		{"nul.txt", Bytes("x\nNagApp1=a\n\0NagApp2=b\n", 23), "x\nNagApp1=a\n"},
		{"nul-first.txt", Bytes("\0abc", 4), ""},
		{"empty.txt", "", ""},
		{"utf8.txt", "Gr\xc3\xbc\xc3\x9f" "e\n", "Gr\xc3\xbc\xc3\x9f" "e\n"},
	};
	TestEnvironment env;
	env.Apply();
	for (const Case& c : cases) {
		env.WriteConfigFile(c.name, c.bytes);
		BString text("stale");
		std::string path = std::string("/boot/home/config/settings/") + c.name;
		EXPECT_EQ(TextFileLoader::Load(path.c_str(), text), B_OK) << c.name;
		EXPECT_STREQ(text.String(), c.text) << c.name;
	}
}

TEST(TextFileLoader, WhatCannotBeReadGivesAnEmptyText)
{
	TestEnvironment env;
	env.Apply();
	ASSERT_EQ(mkdir((env.ConfigDir() + "/folder").c_str(), 0700), 0);

	// Three different failures: no such file, a folder in place of a file, and a path whose parent
	// does not exist.
	const char* paths[] = {
		"/boot/home/config/settings/missing",
		"/boot/home/config/settings/folder",
		"/boot/home/config/settings/missing/below",
	};
	for (const char* path : paths) {
		BString text("stale");
		EXPECT_NE(TextFileLoader::Load(path, text), B_OK) << path;
		EXPECT_STREQ(text.String(), "") << path;
	}
}

TEST(TextFileLoader, ShortReadKeepsWhatWasRead)
{
	struct Case { std::string bytes; ssize_t limit; const char* text; };
	// A short read still counts as success. With limit 5, "ab\0def" delivers "ab\0de", and the NUL
	// then cuts the text to "ab".
	const Case cases[] = {
		{"abcdef", 3, "abc"},
		{Bytes("ab\0def", 6), 5, "ab"},
		{"abcdef", 0, ""},
	};
	for (const Case& c : cases) {
		ScriptedSource source(c.bytes, c.limit);
		BString text("stale");
		EXPECT_EQ(TextFileLoader::Read(source, (off_t)c.bytes.size(), text), B_OK);
		EXPECT_STREQ(text.String(), c.text);
		EXPECT_EQ(source.Reads(), 1) << "one read for the whole length";
	}
}

TEST(TextFileLoader, FailedReadAndImpossibleSizesGiveAnEmptyText)
{
	// The error code becomes the source's limit, and Read must pass that same code on to its
	// caller.
	ScriptedSource failing("abc", B_IO_ERROR);
	BString text("stale");
	EXPECT_EQ(TextFileLoader::Read(failing, 3, text), B_IO_ERROR);
	EXPECT_STREQ(text.String(), "");

	// Sizes no BString can hold are refused before anything is allocated
	// or read.
	const off_t sizes[] = {-1, (off_t)INT32_MAX + 1, INT64_MAX};
	for (off_t size : sizes) {
		ScriptedSource source("abc", 3);
		text = "stale";
		EXPECT_NE(TextFileLoader::Read(source, size, text), B_OK) << size;
		EXPECT_STREQ(text.String(), "");
		EXPECT_EQ(source.Reads(), 0) << size;
	}
}

// The two files through their real paths, in both line-end styles: the
// settings keys want bare line feeds, the list keys carriage returns too.
TEST(TextFileLoader, SettingsFilesThroughTheirPaths)
{
	struct Case {
		const char* lineEnd;
		bool alwaysWuffer;
		int32 nagAppScans;
		bool closesPopup;
		bool closesPopu;
	};
	// With bare line feeds the settings values are whole, but the list value loses its last byte,
	// so the rule closes "Popu". With carriage returns the settings value is "yes\r" and fails,
	// while the list value loses just the carriage return and closes "Popup".
	const Case cases[] = {
		{"\n", true, 1, false, true},
		{"\r\n", false, 0, true, false},
	};
	for (const Case& c : cases) {
		TestEnvironment env;
		env.Apply();
		std::string end = c.lineEnd;
		// The heading lines keep the keys away from the first byte of the text, where a key is not
		// used.
		env.WriteConfigFile("tobrel.config", "Settings" + end + "AlwaysWuffer=yes" + end
			+ "NagApp1=application/x-vnd.Example-Browser" + end);
		env.WriteConfigFile("wuffer.lst", "Window rules" + end + "TextCondition=Popup" + end);

		BString settingsText;
		BString listText;
		EXPECT_EQ(TextFileLoader::Load(TobrelWufferList, listText), B_OK);
		EXPECT_EQ(TextFileLoader::Load(TobrelConfigFile, settingsText), B_OK);

		NagSettings settings(settingsText);
		EXPECT_EQ(settings.AlwaysWuffer(), c.alwaysWuffer) << c.lineEnd;
		EXPECT_EQ(settings.CountNagAppEntries("application/x-vnd.Example-Browser"),
			c.nagAppScans) << c.lineEnd;

		LiteralWindowRules literal(listText);
		CompiledWindowRules compiled(listText);
		// The list has a title condition alone, so this frame has no influence on the answers.
		BRect frame(0, 0, 300, 200);
		EXPECT_EQ(literal.ShouldClose("Popup", frame), c.closesPopup);
		EXPECT_EQ(compiled.ShouldClose("Popup", frame), c.closesPopup);
		EXPECT_EQ(literal.ShouldClose("Popu", frame), c.closesPopu);
		EXPECT_EQ(compiled.ShouldClose("Popu", frame), c.closesPopu);
	}
}

} // namespace
