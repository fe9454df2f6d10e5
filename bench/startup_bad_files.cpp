// tobrel's start-up with bad settings and list files, against its start-up
// with a small valid file, measured in the same run on the offscreen display:
//
//   StartUp/<file>/<case>   from the start of the process until its status
//       window answers a scripting request (the label of its button); the
//       case stands at the path of one file, the other file is the small
//       valid one. Every iteration also starts the program with both files
//       small and valid, the baseline, in turns with the case.
//   ReadFile/fifty_mebibytes   reading the 50 MiB file alone, in this
//       process, the way the program reads it (one request for the whole
//       size into a text), the page cache warm as it is for the program.
//   ReadFile/fifty_mebibytes_raw   the bytes alone, with fread into one
//       buffer: what reading costs with no text made of it.
//   ReadAndLookUp/<file>/fifty_mebibytes   the read, and then what start-up
//       does with the text: the settings file's AlwaysWuffer lookup, or
//       the list file's rules made from the text once.
//
// At the end a table gives each case's median start-up, what it takes over
// the baseline, and for the 50 MiB cases that figure beside the time to read
// the file: the bound is "no longer than with a small file plus the time to
// read it".
//
// As root, every start goes through without_file_override (built with the
// tests), so that the file without read permission is unreadable for the
// program; the baseline goes the same way, so the comparison stays fair.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>

#include "ChildProcess.h"
#include "CompiledWindowRules.h"
#include "NagSettings.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TextFileLoader.h"
#include "TobrelProgram.h"

namespace {

const std::string kSmallSettings = ListingSettings(false);
const char* const kSmallList = kNagList;
const size_t kFiftyMebibytes = 50u << 20;


// The benchmark's session, with two settings folders: one with both files
// small and valid, one with the case being measured.
class Session : public TestSession {
public:
	Session() : TestSession("application/x-vnd.tobrel-bad-files-bench") {}

	// The session's environment for a program that reads its settings
	// from the folder given.
	std::vector<std::string> ChildEnvironmentReading(
		const std::string& configFolder) const
	{
		return ChildEnvironment({"XDG_CONFIG_HOME=" + configFolder});
	}

	std::string SmallFolder() const { return Environment().Root() + "/small"; }
	std::string CaseFolder() const { return Environment().Root() + "/case"; }

	static Session& Get()
	{
		static Session& session = *new Session;
		return session;
	}
};


enum class Node { kFile, kUnreadable, kFolder, kFifo };


struct BadFile {
	const char* name;
	Node node;
	std::function<std::string(const std::string& small)> bytes;
};


std::string
Garbage(size_t size)
{
	std::mt19937 random(42);
	std::string bytes(size, '\0');
	for (char& c : bytes)
		c = (char)random();
	return bytes;
}


std::string
FiftyMebibytes(const std::string& small)
{
	std::string line = "a line of filler that names no key at all\r\n";
	std::string text;
	text.reserve(kFiftyMebibytes + small.size() + line.size());
	while (text.size() < kFiftyMebibytes)
		text += line;
	return text + small;
}


const std::vector<BadFile>&
BadFiles()
{
	static const std::vector<BadFile> files = {
		{"empty", Node::kFile, [](const std::string&) { return std::string(); }},
		{"binary_garbage", Node::kFile,
			[](const std::string&) { return Garbage(64 << 10); }},
		{"fifty_mebibytes", Node::kFile, FiftyMebibytes},
		{"nul_early", Node::kFile,
			[](const std::string& s) { return "x\n" + std::string(1, '\0') + s; }},
		{"cr_lf", Node::kFile, [](const std::string& s) {
			std::string text;
			for (char c : s) {
				if (c == '\n' && (text.empty() || text.back() != '\r'))
					text += '\r';
				text += c;
			}
			return text;
		}},
		{"folder", Node::kFolder, nullptr},
		{"fifo", Node::kFifo, nullptr},
		{"no_read_permission", Node::kUnreadable,
			[](const std::string& s) { return s; }},
	};
	return files;
}


// Both files small and valid in the folder.
void
PutSmallFiles(const std::string& folder)
{
	std::filesystem::remove_all(folder);
	std::filesystem::create_directory(folder);
	WriteWholeFile(folder + "/tobrel.config", kSmallSettings);
	WriteWholeFile(folder + "/wuffer.lst", kSmallList);
}


// Both files small and valid in the case's folder, then the case at the
// path of one of them.
void
PutInPlace(const char* fileName, const BadFile& bad)
{
	std::string folder = Session::Get().CaseFolder();
	PutSmallFiles(folder);
	std::string settings = folder + "/tobrel.config";
	std::string list = folder + "/wuffer.lst";

	bool isSettings = std::string(fileName) == "tobrel.config";
	std::string path = isSettings ? settings : list;
	std::string small = isSettings ? kSmallSettings : kSmallList;
	std::filesystem::remove_all(path);
	switch (bad.node) {
		case Node::kFile:
		case Node::kUnreadable:
			WriteWholeFile(path, bad.bytes(small));
			if (bad.node == Node::kUnreadable)
				chmod(path.c_str(), 0);
			break;
		case Node::kFolder:
			mkdir(path.c_str(), 0700);
			break;
		case Node::kFifo:
			mkfifo(path.c_str(), 0600);
			break;
	}
}


std::vector<std::string>
ProgramCommand()
{
	std::vector<std::string> argv;
	std::string launcher = BinaryPath("without_file_override");
	if (geteuid() == 0 && access(launcher.c_str(), X_OK) == 0)
		argv.push_back(launcher);
	argv.push_back(BinaryPath("tobrel"));
	return argv;
}


bool
StatusWindowAnswers(pid_t team)
{
	BMessage request = StatusViewRequest("Label", kButtonView);
	BMessage reply;
	const char* label;
	return BMessenger(NULL, team).SendMessage(&request, &reply, 1000000, 1000000)
			== B_OK
		&& reply.FindString("result", &label) == B_OK;
}


// Median milliseconds of every benchmark, by name, for the table.
std::map<std::string, double>&
Medians()
{
	static std::map<std::string, double> medians;
	return medians;
}


// Milliseconds from the start of the program, reading its settings from
// the folder, until its status window answers; -1 when it never does.
double
TimeToStatusWindow(const std::string& configFolder)
{
	bigtime_t start = system_time();
	ChildProcess process(ProgramCommand(),
		Session::Get().ChildEnvironmentReading(configFolder), "/dev/null",
		"/dev/null");
	bool answered = false;
	while (system_time() - start < 30000000) {
		if ((answered = StatusWindowAnswers(process.Pid())))
			break;
		if (!process.Running())
			break;
		snooze(500);
	}
	double milliseconds = (system_time() - start) / 1000.0;
	CloseWindowAndWait(process);
	return answered ? milliseconds : -1;
}


// Each iteration starts the program twice, once with the small files and
// once with the case, in turns of order, so that both meet the same load of
// the machine; the difference of each pair is the case's cost.
void
StartUp(benchmark::State& state, const char* fileName, const BadFile* bad)
{
	Session& session = Session::Get();
	PutSmallFiles(session.SmallFolder());
	PutInPlace(fileName, *bad);
	std::vector<double> times;
	std::vector<double> smallTimes;
	std::vector<double> differences;
	bool caseFirst = false;
	for (auto _ : state) {
		double small = -1;
		double time = -1;
		if (caseFirst)
			time = TimeToStatusWindow(session.CaseFolder());
		small = TimeToStatusWindow(session.SmallFolder());
		if (!caseFirst)
			time = TimeToStatusWindow(session.CaseFolder());
		caseFirst = !caseFirst;
		if (small < 0 || time < 0) {
			state.SkipWithError("the status window did not answer");
			break;
		}
		state.SetIterationTime(time / 1000);
		times.push_back(time);
		smallTimes.push_back(small);
		differences.push_back(time - small);
	}
	std::string name = std::string(fileName) + "/" + bad->name;
	state.counters["median_ms"] = Medians()[name] = Median(times);
	state.counters["small_median_ms"] = Medians()[name + " small"]
		= Median(smallTimes);
	state.counters["over_small_ms"] = Medians()[name + " over"]
		= Median(differences);
}


// What start-up does with a text after reading it.
enum class TextWork { kRaw, kNone, kSettingsLookup, kListRules };


void
ReadRaw(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return;
	char* buffer = (char*)malloc(kFiftyMebibytes + 4096);
	size_t got = fread(buffer, 1, kFiftyMebibytes + 4096, file);
	benchmark::DoNotOptimize(buffer[got / 2]);
	free(buffer);
	fclose(file);
}


void
ReadFile(benchmark::State& state, TextWork work, const char* name)
{
	std::string path = Session::Get().Environment().Root() + "/fifty-mebibytes";
	WriteWholeFile(path, FiftyMebibytes(work == TextWork::kSettingsLookup
		? kSmallSettings : kSmallList));
	std::vector<double> times;
	for (auto _ : state) {
		BString text;
		bigtime_t start = system_time();
		if (work == TextWork::kRaw)
			ReadRaw(path);
		else
			TextFileLoader::Load(path.c_str(), text);
		if (work == TextWork::kSettingsLookup)
			benchmark::DoNotOptimize(NagSettings(text).AlwaysWuffer());
		else if (work == TextWork::kListRules)
			benchmark::DoNotOptimize(CompiledWindowRules(text));
		double seconds = (system_time() - start) / 1e6;
		state.SetIterationTime(seconds);
		times.push_back(seconds * 1000);
		benchmark::DoNotOptimize(text.Length());
	}
	double median = Median(times);
	state.counters["median_ms"] = median;
	Medians()[name] = median;
	std::filesystem::remove(path);
}


void
RegisterBenchmarks()
{
	for (const char* fileName : {"tobrel.config", "wuffer.lst"}) {
		for (const BadFile& bad : BadFiles()) {
			std::string name = std::string("StartUp/") + fileName + "/" + bad.name;
			benchmark::RegisterBenchmark(name.c_str(), StartUp, fileName, &bad)
				->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
		}
	}
	struct {
		const char* name;
		TextWork work;
		const char* key;
	} reads[] = {
		{"ReadFile/fifty_mebibytes_raw", TextWork::kRaw, "raw read"},
		{"ReadFile/fifty_mebibytes", TextWork::kNone, "read"},
		{"ReadAndLookUp/tobrel.config/fifty_mebibytes", TextWork::kSettingsLookup,
			"read+lookup/tobrel.config"},
		{"ReadAndLookUp/wuffer.lst/fifty_mebibytes", TextWork::kListRules,
			"read+lookup/wuffer.lst"},
	};
	for (const auto& read : reads) {
		benchmark::RegisterBenchmark(read.name, ReadFile, read.work, read.key)
			->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
	}
}


void
PrintTable()
{
	const std::map<std::string, double>& medians = Medians();
	auto find = [&](const std::string& name) {
		auto found = medians.find(name);
		return found == medians.end() ? -1.0 : found->second;
	};
	printf("\nthe 50 MiB file alone: %.2f ms to read its bytes, %.2f ms to "
		"read it into a text as the program does\n", find("raw read"),
		find("read"));
	printf("\nstart-up until the status window answers, medians in ms; the "
		"small files measured in turns with each case\n");
	printf("%-36s %9s %9s %11s\n", "case", "start-up", "small", "over small");
	for (const char* fileName : {"tobrel.config", "wuffer.lst"}) {
		for (const BadFile& bad : BadFiles()) {
			std::string name = std::string(fileName) + "/" + bad.name;
			if (find(name) < 0)
				continue;
			printf("%-36s %9.2f %9.2f %+11.2f\n", name.c_str(), find(name),
				find(name + " small"), find(name + " over"));
			if (bad.name == std::string("fifty_mebibytes")) {
				printf("%-36s %9s %9s %11.2f  the read and the start-up "
					"lookups alone\n", "", "", "",
					find(std::string("read+lookup/") + fileName));
			}
		}
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	RegisterBenchmarks();
	benchmark::RunSpecifiedBenchmarks();
	PrintTable();
	benchmark::Shutdown();
	return 0;
}
