/*
 * Gives a test case its own config and runtime folders under a fresh temporary root, and builds
 * the environments that point this process or its children there. The constructor makes the
 * folders and the destructor removes them, so the paths handed out hold only while the object
 * lives. Apply changes this process's own variables, while the child environments are built as
 * lists and leave this process as it is.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

extern char** environ;

namespace {

// "NAME=" of an entry "NAME=value".
std::string
NameOf(const std::string& entry)
{
	// Keeps the '=': "DISPLAY=:0" gives "DISPLAY=". Without one, npos + 1 wraps to 0 and the name
	// is empty.
	return entry.substr(0, entry.find('=') + 1);
}


bool
IsNamedIn(const std::string& entry, const std::vector<std::string>& entries)
{
	std::string name = NameOf(entry);
	for (const std::string& other : entries) {
		if (NameOf(other) == name)
			return true;
	}
	return false;
}

}	// namespace


TestEnvironment::TestEnvironment()
{
	const char* tmp = getenv("TMPDIR");
	std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp")
		+ "/tobrel-test-XXXXXX";
	// mkdtemp writes the chosen name over the six X's, so it needs a writable buffer that ends in
	// a zero byte.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	if (mkdtemp(buffer.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	fRoot = buffer.data();
	fConfig = fRoot + "/config";
	fRuntime = fRoot + "/runtime";
	std::filesystem::create_directory(fConfig);
	std::filesystem::create_directory(fRuntime);
	std::filesystem::permissions(fRuntime, std::filesystem::perms::owner_all);
}

TestEnvironment::~TestEnvironment()
{
	std::error_code ignored;
	// Make everything removable again (tests take permissions away).
	for (auto it = std::filesystem::recursive_directory_iterator(fRoot, ignored);
			it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
		// The walk enters a folder only when it is incremented, so rights given here come in time
		// for that.
		std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, ignored);
	}
	std::filesystem::remove_all(fRoot, ignored);
}

std::string
TestEnvironment::WriteConfigFile(const std::string& name, const std::string& bytes) const
{
	std::string path = fConfig + "/" + name;
	WriteWholeFile(path, bytes);
	return path;
}

void
TestEnvironment::Apply() const
{
	setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", fRuntime.c_str(), 1);
	// A registrar started from here on (and by the children, who inherit
	// it) bridges no X display, not even one the machine's session has;
	// the bridge's own tests ask for it (TestSession).
	setenv("KITS_X11_BRIDGE", "0", 1);
}

std::vector<std::string>
TestEnvironment::ChildEnvironment(const std::vector<std::string>& extra) const
{
	// A child reads the first entry of a name, so each name stands once.
	std::vector<std::string> given = {"XDG_CONFIG_HOME=" + fConfig,
		"XDG_RUNTIME_DIR=" + fRuntime};
	for (const std::string& entry : extra) {
		// A later entry drops an earlier one of the same name, be it a private folder or another
		// extra: {"A=1", "A=2"} leaves "A=2".
		std::erase_if(given, [&](const std::string& earlier) {
			return NameOf(earlier) == NameOf(entry);
		});
		given.push_back(entry);
	}
	std::vector<std::string> result;
	for (char** entry = environ; *entry != nullptr; entry++) {
		if (!IsNamedIn(*entry, given))
			result.emplace_back(*entry);
	}
	result.insert(result.end(), given.begin(), given.end());
	return result;
}


std::vector<std::string>
TestEnvironment::OffscreenChildEnvironment(
	const std::vector<std::string>& extra) const
{
	// These come before extra, so a caller's own "DISPLAY=:5" replaces the empty one.
	std::vector<std::string> variables = {"DISPLAY=", "KITS_DISPLAY=offscreen"};
	variables.insert(variables.end(), extra.begin(), extra.end());
	return ChildEnvironment(variables);
}

std::string
BinaryPath(const std::string& name)
{
	return std::string(TOBREL_BIN_DIR) + "/" + name;
}

std::vector<std::string>
ProgramCommand(const std::string& name, const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {BinaryPath(name)};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return argv;
}


std::string
ReadWholeFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	// An empty or unopened file inserts nothing, which only sets out's failbit; the result is then
	// the empty string.
	out << in.rdbuf();
	return out.str();
}


std::vector<std::string>
LinesOf(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	// Empty lines are kept, but a final line feed adds none: "a\n\nb\n" gives "a", "" and "b".
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}


bool
WriteWholeFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	// Closing flushes the buffer, so a write that fails only then still shows in fail().
	out.close();
	return !out.fail();
}
