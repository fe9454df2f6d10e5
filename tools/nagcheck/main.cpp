// nagcheck: shows what Tobrel will do with its two files and with a given
// window, and runs the watcher's scan dry (see NagCheckOptions::Usage).
// Everything it answers comes from Tobrel's own code: the file loader, the
// key-line lookup, the compiled window rules and the scan's requests.
#include <cstdio>
#include <string>
#include <vector>

#include <strings.h>

#include <Roster.h>

#include "ByteText.h"
#include "DryRun.h"
#include "FileReport.h"
#include "ListReport.h"
#include "LoadedFile.h"
#include "NagCheckOptions.h"
#include "PlatformPaths.h"
#include "SettingsPaths.h"
#include "SettingsReport.h"
#include "VerdictWords.h"

namespace {

// Does one of three jobs with the same two loaded files: prints the full report, tests one
// described window, or scans running applications without asking a window to quit. main parses the
// command line first, then builds one Files object, whose construction reads both files and
// gathers their warnings, and lends it to Report, TestWindow or DryRunOver. The value each of
// these returns becomes the exit status. Results go to standard output; the window test and the
// dry run send the file warnings to standard error instead.
enum {
	kExitClean = 0,
	kExitWarned = 1,
	kExitUsage = 2,
	// Same value as kExitUsage, so a caller that gets 2 must read standard error to tell the two
	// apart.
	kExitUnreachable = 2,
};


// Both files, read and reported on as Tobrel reads them.
struct Files {
	// Members are built in the order declared, so the loaded files must stay first: the reports
	// below keep references to them. A copied Files would still refer to the original's members,
	// so pass it by reference.
	LoadedFile settings{TobrelConfigFile};
	LoadedFile list{TobrelWufferList};
	SettingsReport settingsReport{settings};
	ListReport listReport{list};
	FileReport settingsFile{settings, "Settings file"};
	FileReport listFile{list, "List file"};

	Files()
	{
		// Both reports are written here, once, so the const functions that count and print find
		// the warnings complete.
		settingsReport.Write(&settingsFile);
		listReport.Write(&listFile);
	}

	size_t CountWarnings() const
	{
		return settingsFile.CountWarnings() + listFile.CountWarnings();
	}

	void PrintWarnings(FILE* out) const
	{
		settingsFile.PrintWarnings(out);
		listFile.PrintWarnings(out);
	}
};


int
Report(const Files& files)
{
	printf("Tobrel reads two files from %s; this is what it makes of"
		" them.\n\n", kits::map_platform_path("/boot/home/config/settings").c_str());
	files.settingsFile.Print(stdout);
	printf("\n");
	files.listFile.Print(stdout);
	printf("\n");
	// The warnings of both files are added up, and a single one turns the exit status from 0 to 1.
	size_t warnings = files.CountWarnings();
	if (warnings == 0) {
		printf("No warnings.\n");
		return kExitClean;
	}
	printf("%zu warning%s: %s\n", warnings, warnings == 1 ? "" : "s",
		warnings == 1 ? "a line does not do what it seems to ask."
			: "lines do not do what they seem to ask.");
	return kExitWarned;
}


int
TestWindow(const Files& files, const NagCheckOptions& options)
{
	// Warnings do not change the status here: it is 0 for close and keep alike, so a script has to
	// read the first line of standard output.
	files.PrintWarnings(stderr);
	const CompiledWindowRules& rules = files.listReport.Rules();
	const char* title = options.title.c_str();
	// The verdict is the watcher's window test itself.
	bool close = rules.ShouldClose(title, options.frame);
	// Supplies the size and the steps to print; the word close or keep comes from ShouldClose
	// alone.
	WindowVerdict verdict = rules.Explain(title, options.frame);
	printf("%s\n", close ? "close" : "keep");
	printf("  window %s: width %d, height %d\n",
		ByteText::Quoted(options.title).c_str(), (int)verdict.width,
		(int)verdict.height);
	VerdictWords words(files.list.Name());
	for (const std::string& step : words.Steps(verdict, title))
		printf("  %s\n", step.c_str());
	return kExitClean;
}


// Why the roster had no answer: none is known (unknown), or the registrar
// could not be asked.
std::string
RosterProblem(status_t status, const char* unknown)
{
	if (status == B_BAD_TEAM_ID || status == B_NAME_NOT_FOUND)
		return unknown;
	if (status == B_ENTRY_NOT_FOUND)
		return "no registrar runs for this session, so no application does";
	return "the registrar does not answer";
}


// The teams the dry run covers; false with a reason when there is none.
bool
FindTeams(const NagCheckOptions& options, std::vector<app_info>* teams,
	std::string* error)
{
	// A team id takes precedence and gives at most one entry; a signature beside it only has to
	// agree. Without an id (-1) the signature selects the teams.
	if (options.team >= 0) {
		app_info info;
		status_t status = be_roster->GetAppInfo(options.team, &info);
		if (status != B_OK) {
			*error = "team " + std::to_string(options.team) + ": "
				+ RosterProblem(status, "no such application is running");
			return false;
		}
		// Signatures compare without regard to case, as the transport has it.
		if (!options.signature.empty()
			&& strcasecmp(options.signature.c_str(), info.signature) != 0) {
			*error = "team " + std::to_string(options.team) + " is "
				+ info.signature + ", not " + options.signature;
			return false;
		}
		teams->push_back(info);
		return true;
	}
	std::vector<team_id> found;
	status_t status = be_roster->GetAppList(options.signature.c_str(), &found);
	if (status != B_OK) {
		*error = options.signature + ": " + RosterProblem(status, "");
		return false;
	}
	for (team_id team : found) {
		app_info info;
		// A team can quit between the two look-ups. It is then left out, and the search fails only
		// if no team remains.
		if (be_roster->GetAppInfo(team, &info) == B_OK)
			teams->push_back(info);
	}
	if (teams->empty()) {
		*error = options.signature + ": no such application is running";
		return false;
	}
	return true;
}


std::string
ScanNote(const Files& files, const char* signature)
{
	std::vector<int32> lines = files.settingsReport.LinesNaming(signature);
	std::string name = files.settings.Name();
	if (lines.empty()) {
		return "Tobrel does not scan it: no NagApp entry of " + name
			+ " names this signature";
	}
	std::string note = "Tobrel scans it whenever it is the active application ("
		+ name + (lines.size() == 1 ? " line " : " lines ");
	for (size_t i = 0; i < lines.size(); i++)
		note += (i > 0 ? ", " : "") + std::to_string(lines[i]);
	if (lines.size() > 1)
		note += ": " + std::to_string(lines.size()) + " scans a poll";
	return note + ")";
}


int
DryRunOver(const Files& files, const NagCheckOptions& options)
{
	files.PrintWarnings(stderr);
	std::vector<app_info> teams;
	std::string error;
	if (!FindTeams(options, &teams, &error)) {
		fprintf(stderr, "nagcheck: %s\n", error.c_str());
		return kExitUnreachable;
	}
	VerdictWords words(files.list.Name());
	DryRun run(files.listReport.Rules(), words);
	int result = kExitClean;
	for (const app_info& team : teams) {
		printf("team %d %s: a dry run, no window is asked to quit\n",
			(int)team.team, team.signature);
		printf("  %s\n", ScanNote(files, team.signature).c_str());
		// Sends the heading out before the scan, which may wait for replies.
		fflush(stdout);
		if (run.Run(team, stdout, &error) != B_OK) {
			// Standard output is buffered and standard error is not, so without this the error
			// could appear ahead of the window lines already printed.
			fflush(stdout);
			fprintf(stderr, "nagcheck: team %d %s: %s\n", (int)team.team,
				team.signature, error.c_str());
			// The loop goes on with the remaining teams, and a later success does not reset the
			// status.
			result = kExitUnreachable;
		}
	}
	return result;
}

}	// namespace


int
main(int argc, char** argv)
{
	NagCheckOptions options;
	std::string error;
	if (!options.Parse(argc, argv, &error)) {
		fprintf(stderr, "nagcheck: %s\nusage: nagcheck [--title TITLE --frame"
			" L,T,R,B | --app SIGNATURE [--team ID]] (nagcheck --help tells"
			" more)\n", error.c_str());
		return kExitUsage;
	}
	if (options.mode == NagCheckOptions::Mode::kHelp) {
		fputs(NagCheckOptions::Usage(), stdout);
		return kExitClean;
	}

	// Built only after the command line is accepted, so neither --help nor a usage error reads the
	// files.
	Files files;
	switch (options.mode) {
		case NagCheckOptions::Mode::kWindow:
			return TestWindow(files, options);
		case NagCheckOptions::Mode::kApplication:
			return DryRunOver(files, options);
		default:
			return Report(files);
	}
}
