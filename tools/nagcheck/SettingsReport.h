// What Tobrel makes of the settings file, found by the very lookups it runs
// (NagSettings): whether watching starts at launch and why, and every
// NagApp value as the watcher compares it with the active application's
// signature, with a warning for every entry that does not do what it seems
// to.
#ifndef SETTINGS_REPORT_H
#define SETTINGS_REPORT_H

#include <vector>

#include <SupportDefs.h>

#include "KeyChecks.h"
#include "KeyLineLookup.h"

class FileReport;
class LoadedFile;

class SettingsReport {
public:
	// The file must outlive the report.
	explicit SettingsReport(const LoadedFile& file);

	// The lines of the NagApp entries that name the signature: the watcher
	// scans that application once for each of them in every poll.
	std::vector<int32> LinesNaming(const char* signature) const;

	void Write(FileReport* report) const;

private:
	void _WriteAlwaysWuffer(FileReport* report,
		std::vector<KeyChecks::Entry>* entries) const;
	void _WriteNagApps(FileReport* report,
		std::vector<KeyChecks::Entry>* entries) const;
	void _WarnAboutNagAppValue(const KeyLineLookup::Entry& entry,
		FileReport* report) const;

	const LoadedFile& fFile;
};

#endif // SETTINGS_REPORT_H
