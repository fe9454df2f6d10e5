// The installation: cmake --install into a private prefix puts the programs,
// the registrar, the manual pages and the desktop entry with its icons where
// they belong; the entry passes desktop-file-validate, the icons are the
// program's own, the pages format without a warning, and the installed
// tobrel, which finds its registrar in the prefix's service folder, starts
// (its arguments ignored) and quits.
#include <climits>
#include <string>
#include <vector>

#include <cairo.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <GraphicsDefs.h>

#include "ChildProcess.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "TestEnvironment.h"
#include "WaitUntil.h"
#include "ResourceReader.h"

namespace {

const char* const kTobrel = "application/x-vnd.kelvorsmidt-Tobrel";


bool
IsExecutable(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
		&& access(path.c_str(), X_OK) == 0;
}


bool
Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}


std::string
LinkTarget(const std::string& path)
{
	char buffer[PATH_MAX + 1];
	ssize_t length = readlink(path.c_str(), buffer, PATH_MAX);
	return length > 0 ? std::string(buffer, (size_t)length) : "";
}


class InstallTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sPrefix = new TestEnvironment;
		// Everything is of the one unnamed component; naming it keeps the
		// build's install_manifest.txt, which scripts/install reads, as it is.
		sInstalled = new CommandResult(RunCommand({ CMAKE_COMMAND_PATH, "--install",
			TOBREL_BUILD_DIR, "--prefix", Prefix(), "--component", "Unspecified" },
			sPrefix->ChildEnvironment(), 120.0));
	}

	static void TearDownTestSuite()
	{
		delete sInstalled;
		delete sPrefix;
	}

	static std::string Prefix() { return sPrefix->Root() + "/prefix"; }

	void SetUp() override
	{
		ASSERT_EQ(sInstalled->status, 0) << sInstalled->out << sInstalled->err;
	}

	static TestEnvironment* sPrefix;
	static CommandResult* sInstalled;
};

TestEnvironment* InstallTest::sPrefix;
CommandResult* InstallTest::sInstalled;

}	// namespace


TEST_F(InstallTest, EverythingWhereItBelongs)
{
	for (const char* program : { "tobrel", "hey", "roster", "nagcheck", "listres" })
		EXPECT_TRUE(IsExecutable(Prefix() + "/bin/" + program)) << program;
	for (const char* service : { "registrar", "x11bridge" })
		EXPECT_TRUE(IsExecutable(Prefix() + "/libexec/kits/" + service)) << service;
	// The services and the build's own programs are not among the commands.
	for (const char* program : { "registrar", "x11bridge", "browsersim", "emptywindow",
			"iconexport", "rescomp" })
		EXPECT_FALSE(Exists(Prefix() + "/bin/" + program)) << program;
	for (const char* page : { "tobrel", "hey", "roster", "nagcheck", "listres",
			"registrar", "x11bridge" }) {
		std::string path = Prefix() + "/share/man/man1/" + page + ".1";
		ASSERT_TRUE(Exists(path)) << path;
		CommandResult formatted = RunCommand({ "/usr/bin/groff", "-man", "-Tutf8",
			"-ww", "-z", path }, sPrefix->ChildEnvironment());
		EXPECT_EQ(formatted.status, 0) << page;
		EXPECT_EQ(formatted.err, "") << page;
	}
}


TEST_F(InstallTest, DesktopEntryIsValidAndNamesTheInstalledProgram)
{
	std::string entry = Prefix() + "/share/applications/tobrel.desktop";
	CommandResult valid = RunCommand({ "/usr/bin/desktop-file-validate", entry },
		sPrefix->ChildEnvironment());
	EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
	EXPECT_EQ(valid.out + valid.err, "");
	std::string text = ReadWholeFile(entry);
	EXPECT_NE(text.find("\nExec=" + Prefix() + "/bin/tobrel\n"), std::string::npos)
		<< text;
	EXPECT_NE(text.find("\nIcon=tobrel\n"), std::string::npos) << text;
}


// Each icon is the program's resource through the platform's colour map,
// transparent where the resource says so.
TEST_F(InstallTest, IconsAreTheProgramsOwn)
{
	kits::ResourceReader resources;
	ASSERT_EQ(resources.SetTo((Prefix() + "/bin/tobrel").c_str()), B_OK);
	const rgb_color* map = system_colors();
	struct {
		int size;
		type_code type;
		const char* name;
	} icons[] = {
		{ 16, 'MICN', "BEOS:M:STD_ICON" },
		{ 32, 'ICON', "BEOS:L:STD_ICON" },
	};
	for (const auto& icon : icons) {
		SCOPED_TRACE(icon.size);
		const kits::ProgramResource* resource = resources.Find(icon.type, icon.name);
		ASSERT_NE(resource, nullptr);
		ASSERT_EQ(resource->data.size(), (size_t)icon.size * icon.size);
		std::string size = std::to_string(icon.size);
		std::string path = Prefix() + "/share/icons/hicolor/" + size + "x" + size
			+ "/apps/tobrel.png";
		cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
		ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
		EXPECT_EQ(cairo_image_surface_get_width(image), icon.size);
		EXPECT_EQ(cairo_image_surface_get_height(image), icon.size);
		cairo_surface_flush(image);
		const unsigned char* data = cairo_image_surface_get_data(image);
		int stride = cairo_image_surface_get_stride(image);
		int wrong = 0;
		for (int y = 0; y < icon.size; y++) {
			for (int x = 0; x < icon.size; x++) {
				uint8 index = (uint8)resource->data[(size_t)y * icon.size + x];
				uint32 pixel = *(const uint32*)(data + y * stride + x * 4);
				rgb_color c = map[index];
				uint32 expected = index == B_TRANSPARENT_8_BIT ? 0
					: 0xff000000u | (c.red << 16) | (c.green << 8) | c.blue;
				wrong += pixel != expected;
			}
		}
		EXPECT_EQ(wrong, 0);
		cairo_surface_destroy(image);
	}
}


TEST_F(InstallTest, InstalledTobrelStartsWithItsRegistrarAndQuits)
{
	setenv("KITS_DISPLAY", "offscreen", 1);
	TestEnvironment session;
	session.Apply();
	RegistrarGuard registrar(session);
	std::string out = session.Root() + "/tobrel.out";
	std::string err = session.Root() + "/tobrel.err";
	// It takes no options: --help is ignored like any other argument.
	ChildProcess tobrel({ Prefix() + "/bin/tobrel", "--help" },
		session.ChildEnvironment(), out, err);
	auto hey = [&](std::vector<std::string> arguments) {
		arguments.insert(arguments.begin(), Prefix() + "/bin/hey");
		return RunCommand(arguments, session.ChildEnvironment(), 20.0);
	};
	ASSERT_TRUE(WaitUntil([&] {
		return hey({ "-r", kTobrel, "get", "Title", "of", "Window", "0" }).out
			== "Tobrel Status\n";
	}, 20.0)) << ReadWholeFile(err);

	// The registrar it started is the prefix's own.
	pid_t registrarPid = RegistrarPid(session);
	ASSERT_GT(registrarPid, 0);
	EXPECT_EQ(LinkTarget("/proc/" + std::to_string(registrarPid) + "/exe"),
		Prefix() + "/libexec/kits/registrar");

	EXPECT_EQ(hey({ kTobrel, "quit", "Window", "0" }).status, 0);
	std::optional<int> status = tobrel.Wait(15.0);
	ASSERT_TRUE(status.has_value());
	EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
	// It writes nothing.
	EXPECT_EQ(ReadWholeFile(out), "");
	EXPECT_EQ(ReadWholeFile(err), "");
}
