/*
 * Runs the bridge on a thread of its own against a test's X server, drives that server through a
 * separate connection and real X programs, and turns what the bridge publishes into waits with a
 * time limit. The bridge's thread hands over its changes and final status under one lock and
 * condition variable, while the windows themselves are read from the bridge's latest snapshot. A
 * case brings up the server first and the bridge last, and begins only after the first scan.
 * Started programs get a rebuilt environment and leave their output in files of the test's folder.
 */
#include "BridgeTesting.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

RunningBridge::RunningBridge(const std::string& display)
{
	fConnected = fBridge.Connect(display.c_str()) == B_OK;
	if (!fConnected)
		return;
	// The listener is set before the thread starts, so Run() has no time in which a change would
	// go unrecorded.
	fBridge.SetListener(this);
	fThread = std::thread([this]() {
		status_t status = fBridge.Run();
		std::lock_guard<std::mutex> guard(fLock);
		fStatus = status;
		fChanged.notify_all();
	});
}


RunningBridge::~RunningBridge()
{
	// A thread exists only if the connection succeeded. Stop() comes before join(), which would
	// otherwise wait for as long as Run() goes on.
	if (fThread.joinable()) {
		fBridge.Stop();
		fThread.join();
	}
}


void
RunningBridge::DisplayChanged(const kits::DisplayChange& change)
{
	std::lock_guard<std::mutex> guard(fLock);
	fChanges.push_back(change);
	fChanged.notify_all();
}


std::vector<kits::DisplayChange>
RunningBridge::Changes()
{
	std::lock_guard<std::mutex> guard(fLock);
	return fChanges;
}


bool
RunningBridge::WaitUntilToldOfLatest(double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	// The bridge's copy is fetched anew at each look, so the goal moves on with it: with revision
	// 4 told and 5 published the wait goes on until 5 is told. With no change recorded yet it
	// cannot succeed.
	return fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[this]() {
			return !fChanges.empty()
				&& fChanges.back().after->revision
					>= fBridge.Snapshot()->revision;
		});
}


bool
RunningBridge::WaitFor(const Condition& condition, double seconds)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	std::unique_lock<std::mutex> lock(fLock);
	while (true) {
		// The condition runs without the lock, so that the bridge's thread can record changes
		// meanwhile. The copy is held only for this statement; a condition that wants to keep
		// something of it must share it, as WaitForClient() does.
		lock.unlock();
		bool holds = condition(*fBridge.Snapshot());
		lock.lock();
		if (holds)
			return true;
		// The time is checked after the condition, so even a wait of zero seconds looks once.
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		// A change wakes the wait; a close taken back after its time is
		// one too, and the short period covers a copy made between the
		// look and the wait.
		fChanged.wait_for(lock, std::chrono::milliseconds(20));
	}
}


std::optional<status_t>
RunningBridge::Ended(double seconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	// Zero seconds makes this a plain look at whether Run() has returned; an empty result means it
	// has not.
	fChanged.wait_for(lock, std::chrono::duration<double>(seconds),
		[this]() { return fStatus.has_value(); });
	return fStatus;
}


xcb_window_t
XTestClient::CreateWindow(int x, int y, int width, int height,
	bool overrideRedirect)
{
	xcb_connection_t* connection = Connection();
	xcb_screen_t* screen = xcb_setup_roots_iterator(
		xcb_get_setup(connection)).data;
	xcb_window_t window = xcb_generate_id(connection);
	// The values must stand in the order of their mask bits, lowest first: the background pixel,
	// then override-redirect.
	uint32_t values[] = { screen->white_pixel, overrideRedirect ? 1u : 0u };
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, Root(),
		(int16_t)x, (int16_t)y, (uint16_t)width, (uint16_t)height, 0,
		XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
		XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
	// The request is only queued here. Map() or another flush sends it, so properties set in
	// between reach the server before the window is mapped.
	return window;
}


void
XTestClient::SetProperty(xcb_window_t window, const char* name,
	const char* type, int format, const void* data, uint32_t count)
{
	// The count is in units of the format, not in bytes: one CARDINAL of format 32 has count 1 and
	// takes four bytes.
	xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window, Atom(name),
		Atom(type), (uint8_t)format, count, data);
}


void
XTestClient::SetProperty(xcb_window_t window, const char* name,
	const char* type, const std::string& bytes)
{
	SetProperty(window, name, type, 8, bytes.data(), (uint32_t)bytes.size());
}


void
XTestClient::Map(xcb_window_t window)
{
	xcb_map_window(Connection(), window);
	xcb_flush(Connection());
}


void
XTestClient::Destroy(xcb_window_t window)
{
	xcb_destroy_window(Connection(), window);
	xcb_flush(Connection());
}


uint32_t
XTestClient::RootWindowProperty(const char* name)
{
	xcb_atom_t type = XCB_ATOM_NONE;
	std::string value = Property(Root(), Atom(name), &type);
	if (type != XCB_ATOM_WINDOW || value.size() < 4)
		return 0;
	uint32_t window;
	memcpy(&window, value.data(), 4);
	return window;
}


void
XTestClient::Sync()
{
	// The server handles the requests of one connection in order, so once this reply is here, all
	// those sent earlier have been processed. The focus itself is of no interest.
	free(xcb_get_input_focus_reply(Connection(),
		xcb_get_input_focus(Connection()), NULL));
}


bool
XTestClient::FrameOf(xcb_window_t window, float* left, float* top,
	float* right, float* bottom)
{
	xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(Connection(),
		xcb_get_geometry(Connection(), window), NULL);
	// The geometry's own position is relative to the parent, which may be a window manager's
	// frame, so the window's origin is translated to the root instead. The edges are inclusive: a
	// width of 50 at x 10 gives left 10 and right 59.
	xcb_translate_coordinates_reply_t* place
		= xcb_translate_coordinates_reply(Connection(),
			xcb_translate_coordinates(Connection(), window, Root(), 0, 0), NULL);
	bool known = size != NULL && place != NULL;
	if (known) {
		*left = place->dst_x;
		*top = place->dst_y;
		*right = place->dst_x + size->width - 1;
		*bottom = place->dst_y + size->height - 1;
	}
	free(size);
	free(place);
	return known;
}


void
XTestClient::Select(xcb_window_t window, uint32_t events)
{
	// This replaces the mask this connection had on the window, so all events wanted must be given
	// in one call.
	xcb_change_window_attributes(Connection(), window, XCB_CW_EVENT_MASK,
		&events);
	xcb_flush(Connection());
}


bool
XTestClient::WaitForEvent(const EventTest& test, double seconds, void* copy)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	while (true) {
		// The queue is emptied before poll(), as xcb may have read events already that the
		// descriptor no longer announces. Events that fail the test are dropped, and a later wait
		// will not see them.
		while (xcb_generic_event_t* event = xcb_poll_for_event(Connection())) {
			bool found = test(event);
			if (found && copy != nullptr)
				memcpy(copy, event, kEventSize);
			free(event);
			if (found)
				return true;
		}
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now()).count();
		if (left <= 0 || xcb_connection_has_error(Connection()))
			return false;
		struct pollfd wait = { xcb_get_file_descriptor(Connection()), POLLIN, 0 };
		poll(&wait, 1, (int)left);
	}
}


XPrograms::XPrograms(const TestEnvironment& environment,
	const std::string& display)
	:
	fEnvironment(environment),
	fDisplay(display)
{
}


bool
XPrograms::Installed(const char* path)
{
	return access(path, X_OK) == 0;
}


std::vector<std::string>
XPrograms::Environment() const
{
	std::vector<std::string> environment;
	for (const std::string& entry : fEnvironment.ChildEnvironment()) {
		// Inherited values are left out so that the ones added below are the only entries of their
		// names.
		if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("HOME=", 0) == 0
			|| entry.rfind("LC_ALL=", 0) == 0)
			continue;
		environment.push_back(entry);
	}
	environment.push_back("DISPLAY=" + fDisplay);
	// The programs keep their files (openbox its sessions) in the test's
	// folder, and read their arguments as UTF-8.
	environment.push_back("HOME=" + fEnvironment.Root());
	environment.push_back("LC_ALL=C.UTF-8");
	return environment;
}


std::unique_ptr<ChildProcess>
XPrograms::Start(const std::vector<std::string>& argv,
	const std::string& output) const
{
	// The file is named after the program without its folder: "/usr/bin/wish" gives "stderr-wish-"
	// and a number. A name without a slash is taken whole, since npos + 1 is 0.
	std::string errors = fEnvironment.Root() + "/stderr-"
		+ argv[0].substr(argv[0].rfind('/') + 1) + "-"
		+ std::to_string(rand());
	return std::make_unique<ChildProcess>(argv, Environment(), output, errors);
}


std::unique_ptr<ChildProcess>
XPrograms::Xmessage(const std::string& title, const std::string& geometry,
	const std::vector<std::string>& options) const
{
	std::vector<std::string> argv = { "/usr/bin/xmessage", "-title", title };
	argv.insert(argv.end(), options.begin(), options.end());
	if (!geometry.empty()) {
		argv.push_back("-geometry");
		argv.push_back(geometry);
	}
	// The title is also the message text, which goes last, after the options.
	argv.push_back(title);
	return Start(argv);
}


std::unique_ptr<ChildProcess>
XPrograms::Wish(const std::string& script, const std::string& output) const
{
	std::string path = fEnvironment.Root() + "/script-"
		+ std::to_string(rand()) + ".tcl";
	// The temporary stream is closed at the end of this statement, so the script is complete on
	// disk before wish starts.
	std::ofstream(path) << script;
	return Start({ "/usr/bin/wish", path }, output);
}


std::unique_ptr<ChildProcess>
XPrograms::Openbox() const
{
	return Start({ "/usr/bin/openbox" },
		fEnvironment.Root() + "/openbox-output-" + std::to_string(rand()));
}


CommandResult
XPrograms::Xdotool(const std::vector<std::string>& arguments) const
{
	std::vector<std::string> argv = { "/usr/bin/xdotool" };
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return RunCommand(argv, Environment(), 10.0);
}


WishProgram::WishProgram(const XPrograms& programs,
	const TestEnvironment& environment, const std::string& script)
{
	static int sCount = 0;
	fFolder = environment.Root() + "/wish-" + std::to_string(++sCount);
	mkdir(fFolder.c_str(), 0700);
	std::string path = fFolder + "/main.tcl";
	// The test's script runs first, then the loop, which takes at most one numbered file per look,
	// in order. The number goes up before the file is sourced, so a file is not taken twice. The
	// looks are timer events, so they need wish's event loop to be free.
	std::ofstream(path) << script << "\n"
		"set next 0\n"
		"proc look {} {\n"
		"    global next\n"
		"    set file [file join {" << fFolder << "} run-$next.tcl]\n"
		"    if {[file exists $file]} { incr next; source $file }\n"
		"    after 20 look\n"
		"}\n"
		"look\n";
	fProcess = programs.Start({ "/usr/bin/wish", path }, fFolder + "/output");
}


void
WishProgram::Run(const std::string& script)
{
	std::string path = fFolder + "/run-" + std::to_string(fNext++) + ".tcl";
	std::string partial = path + ".part";
	std::ofstream(partial) << script << "\n";
	// The script appears under its final name only when fully written, so wish cannot source half
	// of it. Run() returns without waiting for wish to take it.
	rename(partial.c_str(), path.c_str());
}


std::string
WishProgram::Output() const
{
	return ReadWholeFile(fFolder + "/output");
}


void
BridgeCase::SetUp()
{
	for (const char* program : { "/usr/bin/xmessage", "/usr/bin/wish",
			"/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xterm" }) {
		// scripts/packages.txt installs them all.
		ASSERT_TRUE(XPrograms::Installed(program)) << program;
	}
	fServer = std::make_unique<XvfbServer>();
	if (!fServer->Running())
		GTEST_SKIP() << "no Xvfb";
	fEnvironment = std::make_unique<TestEnvironment>();
	fX = std::make_unique<XTestClient>(fServer->Display());
	fPrograms = std::make_unique<XPrograms>(*fEnvironment, fServer->Display());
	fBridge = std::make_unique<RunningBridge>(fServer->Display());
	ASSERT_TRUE(fBridge->Connected());
	ASSERT_TRUE(fBridge->WaitFor([](const kits::DisplaySnapshot& snapshot) {
		return snapshot.scanned;
	}));
}


void
BridgeCase::TearDown()
{
	// Programs end while their server and folder still exist, and the bridge goes before the
	// server so that it does not meet a lost display. The programs object refers to the
	// environment and so goes before it. Members may be empty already, after a skipped SetUp() or
	// a case that reset them.
	fProcesses.clear();
	fWindowManager.reset();
	fBridge.reset();
	fX.reset();
	fServer.reset();
	fPrograms.reset();
	fEnvironment.reset();
}


void
BridgeCase::StartWindowManager()
{
	fWindowManager = fPrograms->Openbox();
	ASSERT_TRUE(fBridge->WaitFor([](const kits::DisplaySnapshot& snapshot) {
		return snapshot.windowManager;
	})) << "openbox did not start";
	// openbox names itself a little before it manages windows, and a
	// window mapped in between stays unmanaged: it is ready once a window
	// mapped now shows up in its list.
	bool managed = false;
	for (int attempt = 0; attempt < 10 && !managed; attempt++) {
		xcb_window_t probe = fX->CreateWindow(0, 0, 10, 10);
		fX->Map(probe);
		// Running out of time here is no failure but leads to the next of up to ten probes.
		managed = fBridge->WaitFor([&](const kits::DisplaySnapshot& snapshot) {
			return snapshot.FindWindow(probe) != nullptr;
		}, 1.0);
		fX->Destroy(probe);
		// The probe must be gone from the bridge's copy before going on, or it would count among
		// the windows of the case.
		ASSERT_TRUE(fBridge->WaitFor([&](const kits::DisplaySnapshot& snapshot) {
			return snapshot.FindWindow(probe) == nullptr;
		}));
	}
	ASSERT_TRUE(managed) << "openbox manages no window";
}


std::shared_ptr<const kits::BridgedClient>
BridgeCase::WaitForClient(pid_t pid, size_t windows, double seconds)
{
	std::shared_ptr<const kits::BridgedClient> found;
	fBridge->WaitFor([&](const kits::DisplaySnapshot& snapshot) {
		// The number of windows must match exactly; a client with more is waited on as well.
		const kits::BridgedClient* client = ClientOfPid(snapshot, pid);
		if (client == nullptr || client->windows.size() != windows)
			return false;
		// The shared copy outlives the snapshot, which the plain pointer would not. It stays null
		// when the time runs out.
		found = snapshot.Share(client->key);
		return true;
	}, seconds);
	return found;
}


BRect
BridgeCase::ServerFrame(xcb_window_t window)
{
	BRect frame;
	fX->FrameOf(window, &frame.left, &frame.top, &frame.right, &frame.bottom);
	return frame;
}


std::vector<std::shared_ptr<const kits::BridgedClient>>
BridgeCase::ActivateInTurn(const std::string& command)
{
	std::vector<std::shared_ptr<const kits::BridgedClient>> clients;
	for (const char* place : { "+10+10", "+300+10" }) {
		fProcesses.push_back(fPrograms->Xmessage(place, place));
		clients.push_back(WaitForClient(fProcesses.back()->Pid()));
		if (!clients.back())
			ADD_FAILURE() << "xmessage at " << place << " not listed";
	}
	// The list is returned with its null entry, so callers have to check both clients.
	if (!clients[0] || !clients[1])
		return clients;
	for (int turn : { 0, 1, 0 }) {
		const auto& client = clients[turn];
		// WaitForClient() returned only once exactly one window was listed, so the first entry
		// exists.
		uint32_t window = client->windows[0].window;
		EXPECT_EQ(fPrograms->Xdotool({ command, "--sync",
			std::to_string(window) }).status, 0);
		EXPECT_TRUE(fBridge->WaitFor([&](const kits::DisplaySnapshot& snapshot) {
			// The active flag is read from the current snapshot, since the client kept above is
			// the copy from when it was first listed.
			const kits::BridgedClient* active = snapshot.Find(snapshot.activeClient);
			return snapshot.activeClient == client->key
				&& snapshot.activeWindow == window && active != nullptr
				&& active->windows[0].active;
		})) << command << " " << turn;
	}
	return clients;
}


// The pointer belongs to the snapshot and is valid only while the caller holds that. If several
// clients had the pid, the first would be returned.
const kits::BridgedClient*
ClientOfPid(const kits::DisplaySnapshot& snapshot, pid_t pid)
{
	for (const auto& client : snapshot.clients) {
		if (client->pid == pid)
			return client.get();
	}
	return nullptr;
}


std::vector<std::string>
TitlesOf(const kits::BridgedClient* client)
{
	std::vector<std::string> titles;
	// A null client gives an empty list, so a wait can pass on a failed lookup and simply compare
	// unequal until the window appears.
	if (client != nullptr) {
		for (const kits::BridgedWindow& window : client->windows)
			titles.push_back(window.title);
	}
	return titles;
}


std::vector<uint32_t>
WindowsOf(const kits::BridgedClient* client)
{
	std::vector<uint32_t> windows;
	if (client != nullptr) {
		for (const kits::BridgedWindow& window : client->windows)
			windows.push_back(window.window);
	}
	return windows;
}
