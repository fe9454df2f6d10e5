/*
 * Reports what the settings file makes Tobrel do, and warns where an entry has another effect than
 * its look suggests. Write() first lets the AlwaysWuffer and NagApp passes walk their entries with
 * NextOccurrence(), which also yields entries that Tobrel never reads, so that these can be
 * explained. Both passes collect the entries that are read in one vector, and the KeyChecks calls
 * at the end depend on it being filled. LinesNaming() stands apart: it looks the entries up afresh
 * and needs no Write() before it.
 */
#include "SettingsReport.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "ByteText.h"
#include "FileReport.h"
#include "LineCounter.h"
#include "LoadedFile.h"
#include "NagSettings.h"

namespace {

const char* const kAlwaysWuffer = NagSettings::kAlwaysWufferKey;
const char* const kNagApp = NagSettings::kNagAppKey;


std::string_view
ValueOf(const KeyLineLookup::Entry& entry)
{
	return std::string_view(entry.value, (size_t)entry.valueLength);
}


// "yes" in other letters, or with blanks, a separator or a carriage return
// around it.
bool
LooksLikeYes(std::string_view value)
{
	size_t from = value.find_first_not_of("=: \t");
	size_t to = value.find_last_not_of(" \t\r");
	// Nothing is left of a blank value. The ends can also cross, since the two sets differ: for
	// "=" and a carriage return, from is 1 and to is 0, and the length below would wrap around.
	if (from == std::string_view::npos || to == std::string_view::npos || to < from)
		return false;
	std::string word(value.substr(from, to - from + 1));
	for (char& c : word)
		c = (char)tolower((unsigned char)c);
	return word == "yes";
}


bool
HoldsBlankOrControl(std::string_view value)
{
	for (char c : value) {
		// Compared as unsigned, or the bytes of UTF-8 letters would count as negative, and so as
		// control bytes, where char is signed.
		if ((unsigned char)c <= ' ' || c == 0x7f)
			return true;
	}
	return false;
}


std::string
LineText(int32 line)
{
	return "line " + std::to_string(line);
}

}	// namespace


SettingsReport::SettingsReport(const LoadedFile& file)
	:
	fFile(file)
{
}


std::vector<int32>
SettingsReport::LinesNaming(const char* signature) const
{
	std::vector<int32> lines;
	KeyLineLookup entries = NagSettings(fFile.Text()).NagAppEntries();
	LineCounter counter(fFile.Text());
	KeyLineLookup::Entry entry;
	// Next() is used here and not NextOccurrence(), so this loop has no tests of its own for a
	// missing line feed or a match at byte 0. A signature named twice gives two lines, which the
	// caller counts as two scans.
	while (entries.Next(&entry)) {
		if (entry.ValueEquals(signature))
			lines.push_back(counter.LineAt((size_t)entry.match));
	}
	return lines;
}


void
SettingsReport::Write(FileReport* report) const
{
	report->SayFacts();
	// Without a text there is nothing to look up, so the report states the outcome and leaves out
	// the key checks.
	if (!fFile.WasRead()) {
		report->Say("watching starts at launch: no");
		report->Say("applications watched: none");
		report->WarnFile(fFile.Problem() + ": Tobrel watches no application,"
			" and watching does not start at launch");
		return;
	}
	// Holds just the entries that pass both tests, a line feed after them and a match beyond byte
	// 0; the others are warned about where they are found.
	std::vector<KeyChecks::Entry> entries;
	_WriteAlwaysWuffer(report, &entries);
	_WriteNagApps(report, &entries);

	KeyChecks::KeysInsideValues(entries, report);
	KeyChecks::KeysLaterOnTheLine(fFile.TextView(), entries, report);
	KeyChecks::KeysAfterNul(fFile, { kAlwaysWuffer, kNagApp }, report);
	KeyChecks::KeysInOtherCase(fFile.TextView(), { kAlwaysWuffer, kNagApp },
		report);
}


void
SettingsReport::_WriteAlwaysWuffer(FileReport* report,
	std::vector<KeyChecks::Entry>* entries) const
{
	NagSettings settings(fFile.Text());
	// Tobrel's own answer; the lookup below only tells why.
	bool watches = settings.AlwaysWuffer();
	KeyLineLookup lookup = settings.AlwaysWufferEntries();
	LineCounter counter(fFile.Text());
	KeyLineLookup::Entry first;
	if (!lookup.NextOccurrence(&first)) {
		report->Say("watching starts at launch: no (no AlwaysWuffer entry)");
		return;
	}
	std::string firstLine = LineText(counter.LineAt((size_t)first.match));
	std::string value = ByteText::Quoted(ValueOf(first));
	// A negative lineFeed means that no line feed follows. This is tested before the position, so
	// a file that consists of one unfinished AlwaysWuffer line gets the warning about its line
	// end.
	if (first.lineFeed < 0) {
		report->Say("watching starts at launch: no: the only AlwaysWuffer, "
			+ firstLine + ", has no line end");
		report->Warn(first.match, "the last line has no line end, so its"
			" AlwaysWuffer is never read; end it with a line feed");
	} else if (first.match == 0) {
		report->Say("watching starts at launch: no: the first AlwaysWuffer is"
			" the file's very first byte");
		report->Warn(first.match, "AlwaysWuffer at the file's very first byte"
			" is never read, and as only the first AlwaysWuffer counts, no"
			" other is either; put a line of free text (such as \"Settings\")"
			" before it");
	} else {
		entries->push_back({kAlwaysWuffer, (size_t)first.match,
			(size_t)first.lineFeed});
		if (watches) {
			report->Say("watching starts at launch: yes: " + firstLine
				+ ": AlwaysWuffer is \"yes\"");
		} else {
			report->Say("watching starts at launch: no: " + firstLine
				+ ": AlwaysWuffer is " + value + ", not exactly \"yes\"");
			std::string_view bytes = ValueOf(first);
			// Tested before LooksLikeYes(), which drops a closing carriage return and would accept
			// "yes" with one, giving advice about letters where the line ends are at fault. A
			// plain "no" meets neither test and gets no warning.
			if (!bytes.empty() && bytes.back() == '\r') {
				report->Warn(first.match, "the value ends with a carriage"
					" return (this line ends with CR LF): " + value + " is not"
					" \"yes\", so watching does not start at launch; end the"
					" lines of the settings file with a bare line feed");
			} else if (LooksLikeYes(bytes)) {
				report->Warn(first.match, "the value is " + value + ", not"
					" exactly \"yes\" (three lower-case letters right after"
					" \"AlwaysWuffer=\", nothing after them), so watching does"
					" not start at launch; write AlwaysWuffer=yes");
			}
		}
	}
	// Goes on from where the first NextOccurrence() stopped, so each further entry is warned
	// about, whatever became of the first.
	KeyLineLookup::Entry later;
	while (lookup.NextOccurrence(&later)) {
		report->Warn(later.match, "only the first AlwaysWuffer (" + firstLine
			+ ") is read; this one never is");
	}
}


void
SettingsReport::_WriteNagApps(FileReport* report,
	std::vector<KeyChecks::Entry>* entries) const
{
	KeyLineLookup lookup = NagSettings(fFile.Text()).NagAppEntries();
	LineCounter counter(fFile.Text());
	std::map<std::string, int32, std::less<>> firstLineOf;
	// Collected rather than said at once, because the heading depends on whether there are any.
	std::vector<std::string> lines;
	int32 used = 0;
	KeyLineLookup::Entry entry;
	while (lookup.NextOccurrence(&entry)) {
		int32 line = counter.LineAt((size_t)entry.match);
		std::string prefix = "  " + LineText(line) + ": ";
		if (entry.lineFeed < 0) {
			lines.push_back(prefix + "never read: no line end follows it");
			report->Warn(entry.match, "the last line has no line end, so its"
				" NagApp is never read; end it with a line feed");
			continue;
		}
		if (entry.match == 0) {
			lines.push_back(prefix + "never read: it is the file's very first"
				" byte");
			report->Warn(entry.match, "NagApp at the file's very first byte is"
				" never read; put a line of free text (such as \"Settings\")"
				" before it");
			continue;
		}
		// Counts entries that are read, even with an empty value. Skipped entries still fill
		// lines, so a file whose one NagApp lacks a line end gets both its listing and the warning
		// below that none is read.
		used++;
		entries->push_back({kNagApp, (size_t)entry.match, (size_t)entry.lineFeed});
		std::string value(ValueOf(entry));
		std::string described = prefix + ByteText::Quoted(value);
		auto earlier = firstLineOf.find(value);
		if (earlier != firstLineOf.end()) {
			described += " (as on " + LineText(earlier->second)
				+ ": each entry makes a scan of its own)";
		} else {
			firstLineOf.emplace(value, line);
		}
		lines.push_back(described);
		// Called only for entries with a line feed, since the check computes a length from
		// entry.lineFeed.
		_WarnAboutNagAppValue(entry, report);
	}

	if (lines.empty()) {
		report->Say("applications watched: none (no NagApp entry)");
	} else {
		report->Say("applications watched (each NagApp value compared whole,"
			" byte for byte, with the active application's signature):");
		for (const std::string& line : lines)
			report->Say(line);
	}
	if (used == 0) {
		report->WarnFile("no NagApp entry is read: Tobrel watches no"
			" application; add a line such as"
			" \"NagApp1=application/x-vnd.Example-Browser\" below a first line"
			" of free text (roster lists the signatures of running"
			" applications)");
	}
}


void
SettingsReport::_WarnAboutNagAppValue(const KeyLineLookup::Entry& entry,
	FileReport* report) const
{
	std::string_view text = fFile.TextView();
	std::string_view value = ValueOf(entry);
	std::string shown = ByteText::Quoted(value);
	size_t match = (size_t)entry.match;
	size_t keyEnd = match + strlen(kNagApp);

	// Has to come first: the code below looks at two bytes after the key and calls value.back(),
	// which needs at least one byte.
	if (value.empty()) {
		report->Warn(match, "the value is empty: this NagApp names no"
			" application; write NagApp1=SIGNATURE");
		return;
	}
	// "NagApp=application/...": one separator byte where two are skipped.
	char first = text[keyEnd];
	char second = text[keyEnd + 1];
	// In "NagApp=application/x" the first byte is "=" and the second "a", so the value has shrunk
	// to "pplication/x". In "NagApp1=application/x" the first byte is a digit, and the test does
	// not apply.
	if (!isalnum((unsigned char)first) && strchr("=: \t", second) == nullptr) {
		// Starts one byte after the key instead of two, which brings back the lost first byte for
		// the suggested line; a carriage return is dropped so that it does not end up in the
		// advice.
		std::string meant(text.substr(keyEnd + 1, (size_t)entry.lineFeed - keyEnd - 1));
		if (!meant.empty() && meant.back() == '\r')
			meant.pop_back();
		report->Warn(match, "the two bytes after NagApp are skipped and only"
			" one separator stands there, so the value loses its first byte:"
			" it is " + shown + "; write NagApp1=" + meant);
		return;
	}
	// A carriage return is a control byte too, so this test must precede the general one to give
	// the advice about line ends.
	if (value.back() == '\r') {
		report->Warn(match, "the value ends with a carriage return (this line"
			" ends with CR LF): " + shown + " never equals a signature; end the"
			" lines of the settings file with a bare line feed");
	} else if (HoldsBlankOrControl(value)) {
		report->Warn(match, "the value " + shown + " holds blanks or control"
			" bytes, which no signature has, so it never equals one; write the"
			" signature alone after NagApp1=");
	}
}
