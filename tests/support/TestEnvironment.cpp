#include "TestEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

extern char** environ;

TestEnvironment::TestEnvironment()
{
	const char* tmp = getenv("TMPDIR");
	std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp")
		+ "/tobrel-test-XXXXXX";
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
		std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
			std::filesystem::perm_options::add, ignored);
	}
	std::filesystem::remove_all(fRoot, ignored);
}

std::string
TestEnvironment::WriteConfigFile(const std::string& name, const std::string& bytes) const
{
	std::string path = fConfig + "/" + name;
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	return path;
}

void
TestEnvironment::Apply() const
{
	setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", fRuntime.c_str(), 1);
}

std::vector<std::string>
TestEnvironment::ChildEnvironment(const std::vector<std::string>& extra) const
{
	std::vector<std::string> result;
	for (char** entry = environ; *entry != nullptr; entry++) {
		if (strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0
			|| strncmp(*entry, "XDG_RUNTIME_DIR=", 16) == 0)
			continue;
		result.emplace_back(*entry);
	}
	result.push_back("XDG_CONFIG_HOME=" + fConfig);
	result.push_back("XDG_RUNTIME_DIR=" + fRuntime);
	result.insert(result.end(), extra.begin(), extra.end());
	return result;
}

std::string
BinaryPath(const std::string& name)
{
	return std::string(TOBREL_BIN_DIR) + "/" + name;
}

std::string
ReadWholeFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}
