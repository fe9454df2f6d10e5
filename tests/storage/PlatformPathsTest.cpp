// Where the platform's folders lie on Linux: the mapping of paths, the home
// folder and the runtime folder with its access checks.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformPaths.h"
#include "TestEnvironment.h"

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
public:
	// Copies the old value into fOld before changing anything, because the pointer getenv returns
	// may no longer hold after setenv. A null value removes the variable, while an empty string
	// leaves it set but empty.
	ScopedVariable(const char* name, const char* value)
		:
		fName(name)
	{
		if (const char* old = getenv(name))
			fOld = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	// Puts back what the constructor found. Objects for the same variable must therefore end in
	// reverse order of creation, which plain local variables do by themselves.
	~ScopedVariable()
	{
		if (fOld.has_value())
			setenv(fName.c_str(), fOld->c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	// Stays empty when the variable was not set, which differs from set to the empty string: the
	// first is undone with unsetenv, the second with setenv.
	std::optional<std::string> fOld;
};


std::string
PasswordHome()
{
	// The entry lives in storage that the C library may reuse, so the folder is copied into the
	// returned string at once.
	passwd* entry = getpwuid(geteuid());
	return entry != nullptr ? entry->pw_dir : "/";
}


mode_t
ModeOf(const std::string& path)
{
	// Zeroed so that a failing lstat yields mode 0, which matches no expected mode. As lstat does
	// not follow links, a symlink would show its own mode, not its target's.
	struct stat st = {};
	lstat(path.c_str(), &st);
	return st.st_mode & 07777;
}


struct MapCase {
	const char* config;		// XDG_CONFIG_HOME; NULL: unset
	const char* path;
	const char* expected;
};

void
PrintTo(const MapCase& c, std::ostream* out)
{
	*out << "XDG_CONFIG_HOME=" << (c.config != nullptr ? c.config : "(unset)")
		<< " path \"" << c.path << "\"";
}

class MapPlatformPath : public testing::TestWithParam<MapCase> {};

TEST_P(MapPlatformPath, MapsWholeComponentsOfThePlatformsFolders)
{
	ScopedVariable home("HOME", "/home/tester");
	ScopedVariable config("XDG_CONFIG_HOME", GetParam().config);
	EXPECT_EQ(kits::map_platform_path(GetParam().path), GetParam().expected);
}

// A trailing slash in the variable is not doubled, and an empty or relative value counts as unset,
// giving HOME plus "/.config". Prefixes match whole components only: "settingsX" is not below
// "settings", so just "/boot/home" is replaced and "/home/tester/config/settingsX" results, while
// "/boot/homework" stays as it is.
INSTANTIATE_TEST_SUITE_P(Paths, MapPlatformPath, testing::Values(
	MapCase{"/xdg/cfg", "/boot/home/config/settings/tobrel.config", "/xdg/cfg/tobrel.config"},
	MapCase{"/xdg/cfg", "/boot/home/config/settings", "/xdg/cfg"},
	MapCase{"/xdg/cfg/", "/boot/home/config/settings/a/b", "/xdg/cfg/a/b"},
	MapCase{nullptr, "/boot/home/config/settings/wuffer.lst", "/home/tester/.config/wuffer.lst"},
	MapCase{"", "/boot/home/config/settings/wuffer.lst", "/home/tester/.config/wuffer.lst"},
	MapCase{"relative/cfg", "/boot/home/config/settings/wuffer.lst", "/home/tester/.config/wuffer.lst"},
	MapCase{"/xdg/cfg", "/boot/home/config/settingsX", "/home/tester/config/settingsX"},
	MapCase{"/xdg/cfg", "/boot/home/config", "/home/tester/config"},
	MapCase{"/xdg/cfg", "/boot/home/x", "/home/tester/x"},
	MapCase{"/xdg/cfg", "/boot/home", "/home/tester"},
	MapCase{"/xdg/cfg", "/boot/homework", "/boot/homework"},
	MapCase{"/xdg/cfg", "/boot/home2/x", "/boot/home2/x"},
	MapCase{"/xdg/cfg", "/boot", "/boot"},
	MapCase{"/xdg/cfg", "/etc/hosts", "/etc/hosts"},
	MapCase{"/xdg/cfg", "boot/home/x", "boot/home/x"},
	MapCase{"/xdg/cfg", "", ""}));


TEST(HomeDirectory, IsHomeElseThePasswordDatabasesEntry)
{
	struct {
		const char* home;
		std::string expected;
	} cases[] = {
		{"/home/tester", "/home/tester"},
		{nullptr, PasswordHome()},
		{"", PasswordHome()},
		{"relative", PasswordHome()},
	};
	for (const auto& c : cases) {
		ScopedVariable home("HOME", c.home);
		EXPECT_EQ(kits::home_directory(), c.expected)
			<< "HOME=" << (c.home != nullptr ? c.home : "(unset)");
	}
	// With the root as home, joining must not produce "//x".
	ScopedVariable root("HOME", "/");
	EXPECT_EQ(kits::map_platform_path("/boot/home/x"), "/x");
}


TEST(RuntimeDirectory, IsMadeClosedToOthersWhateverTheUmask)
{
	// Mask 0 strips nothing, so a folder made with too wide a mode would show. Mask 0277 strips
	// the owner's write bit: a plain mkdir with 0700 would leave 0500, so the expected 0700 needs
	// more than the mode given to mkdir.
	for (mode_t mask : {(mode_t)0, (mode_t)022, (mode_t)0277}) {
		TestEnvironment env;
		ScopedVariable runtime("XDG_RUNTIME_DIR", env.RuntimeDir().c_str());
		// Changed only after env has made its folders, and restored before the assertion, which
		// leaves the test on failure and would otherwise pass the mask on to later tests.
		mode_t old = umask(mask);
		std::string path;
		status_t status = kits::runtime_directory(&path);
		umask(old);
		ASSERT_EQ(status, B_OK) << "umask " << mask;
		EXPECT_EQ(path, env.RuntimeDir() + "/kits");
		EXPECT_EQ(ModeOf(path), (mode_t)(S_IFDIR | 0700) & 07777);
		// Found again as it is.
		EXPECT_EQ(kits::runtime_directory(&path), B_OK);
	}
}


TEST(RuntimeDirectory, FallsBackToTmpWithoutAUsableRuntimeFolder)
{
	// For user 1000 this is "/tmp/kits-1000". The test does not remove the folder, so later rounds
	// find it already there and must still get B_OK.
	std::string fallback = "/tmp/kits-" + std::to_string(geteuid());
	for (const char* value : {(const char*)nullptr, "", "relative/run", "/nonexistent/run"}) {
		ScopedVariable runtime("XDG_RUNTIME_DIR", value);
		std::string path;
		ASSERT_EQ(kits::runtime_directory(&path), B_OK);
		EXPECT_EQ(path, fallback);
	}
}


// make is a plain function pointer, so the lambdas below cannot capture anything and work from the
// path alone.
struct RefusedCase {
	const char* name;
	// Puts something at path; false when this cannot be done here.
	bool (*make)(const std::string& path);
};

void
PrintTo(const RefusedCase& c, std::ostream* out)
{
	*out << c.name;
}

class RuntimeDirectoryRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(RuntimeDirectoryRefused, WhenWhatStandsThereIsNotAPrivateFolder)
{
	TestEnvironment env;
	ScopedVariable runtime("XDG_RUNTIME_DIR", env.RuntimeDir().c_str());
	if (!GetParam().make(env.RuntimeDir() + "/kits"))
		GTEST_SKIP() << "cannot be set up here";
	// A known value shows that a refused call leaves the caller's string alone.
	std::string path = "untouched";
	EXPECT_EQ(kits::runtime_directory(&path), B_NOT_ALLOWED);
	EXPECT_EQ(path, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeDirectoryRefused, testing::Values(
	RefusedCase{"SymlinkToPrivateFolder", [](const std::string& path) {
		// The target would pass by itself, being a folder with mode 0700 of the same user, so the
		// refusal can only come from the link.
		std::string target = path + "-target";
		return mkdir(target.c_str(), 0700) == 0
			&& symlink(target.c_str(), path.c_str()) == 0; }},
	RefusedCase{"GroupWritable", [](const std::string& path) {
		// The umask applies to mkdir but not to chmod, so the second call sets exactly the mode
		// wanted.
		return mkdir(path.c_str(), 0700) == 0 && chmod(path.c_str(), 0770) == 0; }},
	RefusedCase{"OthersMayEnter", [](const std::string& path) {
		return mkdir(path.c_str(), 0700) == 0 && chmod(path.c_str(), 0701) == 0; }},
	RefusedCase{"RegularFile", [](const std::string& path) {
		FILE* file = fopen(path.c_str(), "w");
		return file != nullptr && fclose(file) == 0; }},
	RefusedCase{"OwnedByAnotherUser", [](const std::string& path) {
		// Giving a folder away takes root. The user is checked first, so for others nothing is
		// created and the test is skipped.
		return geteuid() == 0 && mkdir(path.c_str(), 0700) == 0
			&& chown(path.c_str(), 65534, 65534) == 0; }}),
	[](const testing::TestParamInfo<RefusedCase>& info) {
		return std::string(info.param.name); });

}	// namespace
