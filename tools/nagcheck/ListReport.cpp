/*
 * Explains in words how each recorded rule line of the list file is used, and warns where its
 * effect may surprise. The constructor compiles the rules, which records the lines in fLines;
 * Write then works from these records and does not parse the file for rules again. It describes
 * line by line through _Describe, which passes lines in force on to _WarnAboutTaken and, for
 * sizes, to _WarnAboutSizeFields. After that come the checks that need several lines together or
 * the raw bytes. Listing and warnings both go to the FileReport, which prints them later.
 */
#include "ListReport.h"

#include <string>
#include <string_view>

#include "ByteText.h"
#include "FileReport.h"
#include "KeyChecks.h"
#include "ListFileKeys.h"
#include "LoadedFile.h"
#include "RuleWords.h"

namespace {

using Key = ListRuleLine::Key;
using Use = ListRuleLine::Use;

const size_t kKeyCount = 4;
// The order must match the numeric values of Key, from 0 on: Write fills firstTaken by position in
// this array but reads it by (size_t)key. A new key needs a place here and a higher kKeyCount.
const Key kKeys[kKeyCount] = { Key::kTitleCondition, Key::kSizeCondition,
	Key::kSizeException, Key::kTextException };


std::string_view
ValueOf(const ListRuleLine& line)
{
	// A view into the file's text with an explicit length: no NUL ends the value, so it must not
	// be passed on as a C string.
	return std::string_view(line.entry.value, (size_t)line.entry.valueLength);
}


std::string
LineText(int32 line)
{
	return "line " + std::to_string(line);
}


bool
HoldsDigit(std::string_view field)
{
	// A digit anywhere in the field is enough, so "abc5" counts as holding one.
	return field.find_first_of("0123456789") != std::string_view::npos;
}


// What the lines of one key have in common for a report: where the first
// taken one stands.
const ListRuleLine*
FirstTaken(const std::vector<ListRuleLine>& lines, Key key)
{
	// The lines are in the order of the file, so the first match is the topmost. Null means that
	// no line of this key is in force, even if some are recorded.
	for (const ListRuleLine& line : lines) {
		if (line.key == key && line.use == Use::kTaken)
			return &line;
	}
	return nullptr;
}

}	// namespace


ListReport::ListReport(const LoadedFile& file)
	:
	fFile(file),
	fRules(file.Text(), &fLines)
{
}


void
ListReport::Write(FileReport* report) const
{
	report->SayFacts();
	// Without contents there is nothing to list, so one warning about the whole file stands for
	// the checks below.
	if (!fFile.WasRead()) {
		report->WarnFile(fFile.Problem()
			+ ": Tobrel reads no rule and closes no window");
		return;
	}

	const ListRuleLine* firstTaken[kKeyCount];
	for (size_t i = 0; i < kKeyCount; i++)
		firstTaken[i] = FirstTaken(fLines, kKeys[i]);

	if (fLines.empty())
		report->Say("rule lines: none (no rule key stands in the file)");
	else
		report->Say("rule lines, in the order of the file:");
	for (const ListRuleLine& line : fLines)
		_Describe(line, firstTaken[(size_t)line.key], report);

	SizeRanges sizeConditions;
	int32 sizeLines = 0;
	// The comparison adds 1 for each size condition in force and 0 for other lines.
	for (const ListRuleLine& line : fLines)
		sizeLines += line.key == Key::kSizeCondition && line.use == Use::kTaken;
	// A single condition has already been described on its own line, so the combined range is said
	// from two on.
	if (sizeLines > 1 && fRules.GetSizeConditions(&sizeConditions)) {
		report->Say("the " + std::to_string(sizeLines) + " size conditions"
			" together (a window must meet every one): "
			+ RuleWords::Size(sizeConditions));
	}

	// Exceptions do not count here: they only spare windows, and with no condition there is
	// nothing to spare them from.
	if (firstTaken[(size_t)Key::kTitleCondition] == nullptr
		&& firstTaken[(size_t)Key::kSizeCondition] == nullptr) {
		report->WarnFile("no title condition and no size condition is read: "
			"Tobrel closes no window; write rule lines such as "
			"\"TextCondition=Special offer\", each ended by CR LF, below a "
			"first line of free text");
	}

	std::vector<KeyChecks::Entry> entries;
	for (const ListRuleLine& line : fLines) {
		// Lines that are not in force are left out, as _Describe has already given each its own
		// warning and their values take nothing in.
		if (line.use == Use::kTaken) {
			entries.push_back({RuleWords::KeyText(line.key),
				(size_t)line.entry.match, (size_t)line.entry.lineFeed});
		}
	}
	KeyChecks::KeysInsideValues(entries, report);
	KeyChecks::KeysLaterOnTheLine(fFile.TextView(), entries, report);
	std::vector<const char*> keys;
	for (Key key : kKeys)
		keys.push_back(RuleWords::KeyText(key));
	// Gets the file and not the text view, which ends before the bytes this check searches.
	KeyChecks::KeysAfterNul(fFile, keys, report);
	KeyChecks::KeysInOtherCase(fFile.TextView(), keys, report);

	// Size conditions that no window can meet together.
	SizeRanges fold;
	// Intersects the conditions one after the other to find the line at which nothing is left.
	// Heights of 100-200 and then 300-400 leave 101 to 199 after the first line and nothing after
	// the second, which gets the warning.
	for (const ListRuleLine& line : fLines) {
		if (line.key != Key::kSizeCondition || line.use != Use::kTaken)
			continue;
		SizeRanges before = fold;
		fold.Intersect(line.size);
		// Warns once, at the line that empties the range: after it, before is empty for the lines
		// that follow. A line that is empty by itself is skipped, because _WarnAboutSizeFields
		// explains it.
		if (before.IsEmpty() || !fold.IsEmpty() || line.size.IsEmpty())
			continue;
		report->Warn(line.entry.match, "no window can meet the size"
			" conditions any more: every size condition line must match, and"
			" this line (" + RuleWords::Size(line.size) + ") and the lines"
			" before it (" + RuleWords::Size(before) + ") have no size in"
			" common; keep one size condition line");
	}
}


void
ListReport::_Describe(const ListRuleLine& line, const ListRuleLine* firstTaken,
	FileReport* report) const
{
	// Each case says one line in the listing. Lines that are not in force also get their warning
	// here, placed at the key; for a line in force _WarnAboutTaken decides whether there is
	// anything to warn about.
	std::string prefix = "  " + LineText(line.line) + ": "
		+ RuleWords::KindName(line.key) + ": ";
	std::string key = RuleWords::KeyText(line.key);
	size_t at = (size_t)line.entry.match;
	std::string_view value = ValueOf(line);
	switch (line.use) {
		case Use::kTaken:
			switch (line.key) {
				case Key::kTitleCondition:
					report->Say(prefix + RuleWords::Title(value));
					break;
				case Key::kSizeCondition:
					report->Say(prefix + RuleWords::Size(line.size));
					break;
				case Key::kSizeException:
					report->Say(prefix + "spares " + RuleWords::Size(line.size));
					break;
				case Key::kTextException:
					report->Say(prefix + (value == kWildcardTitle
						? std::string("spares every window (\"*\")")
						: "spares the title " + ByteText::Quoted(value)));
					break;
			}
			_WarnAboutTaken(line, report);
			break;
		case Use::kAtFirstByte:
			report->Say(prefix + "never read: it is the file's very first byte");
			report->Warn(at, key + " at the file's very first byte is never"
				" read; put a line of free text (such as \"Window rules\")"
				" before it");
			break;
		case Use::kNotAtLineStart: {
			// Searches backwards from the key for the line feed before it; without one the line
			// starts at byte 0. In "ab\nxxKEY" the key is at 5 and the line feed at 2, so the line
			// starts at 3 and "xx" is quoted.
			size_t lineStart = fFile.TextView().rfind('\n', at);
			lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
			report->Say(prefix + "never read: it does not start its line");
			report->Warn(at, key + " does not start its line ("
				+ ByteText::Quoted(fFile.TextView().substr(lineStart,
					at - lineStart)) + " stands before it), and a title"
				" condition is read only at the start of a line; remove what"
				" stands before it");
			break;
		}
		case Use::kNoTab:
			// The same mistake has two effects: a condition without a tab is lost, while an
			// exception without one lets a later exception line take its place.
			if (line.key == Key::kSizeCondition) {
				report->Say(prefix + "never read: its value "
					+ ByteText::Quoted(value) + " holds no tab");
				report->Warn(at, "the size value " + ByteText::Quoted(value)
					+ " holds no tab, so this size condition is not read;"
					" write the height, one tab and the width"
					" (\"100-250<TAB>200-400\")");
			} else {
				report->Say(prefix + "passed over: its value "
					+ ByteText::Quoted(value) + " holds no tab");
				report->Warn(at, "the size value " + ByteText::Quoted(value)
					+ " holds no tab, so this size exception is passed over"
					" and the next SizeConditionException line is looked for;"
					" write the height, one tab and the width");
			}
			break;
		case Use::kNeverRead: {
			// The line in force need not be the topmost with this key, since size exceptions
			// without a tab are passed over. The word "above" stands in if no line of the key is
			// taken.
			std::string first = firstTaken != nullptr
				? LineText(firstTaken->line) : "above";
			report->Say(prefix + "never read: only the first one (" + first
				+ ") is");
			report->Warn(at, "only the first " + key + " line ("
				+ first + ") is read" + (line.key == Key::kSizeException
					? " (the first with a tab)" : "") + "; this one never is,"
				" so one " + RuleWords::KindName(line.key) + " at most is in"
				" force");
			break;
		}
		case Use::kUnterminated:
			report->Say(prefix + "never read: no line end follows it");
			report->Warn(at, "the last line has no line end, so its " + key
				+ " is never read; end it with CR LF");
			break;
	}
}


void
ListReport::_WarnAboutTaken(const ListRuleLine& line, FileReport* report) const
{
	size_t at = (size_t)line.entry.match;
	std::string_view text = fFile.TextView();
	size_t lineFeed = (size_t)line.entry.lineFeed;
	// The test for 0 keeps the index from wrapping. The byte before the line feed is dropped
	// whatever it is, so "Sale" before a bare line feed becomes "Sal"; the warning quotes the
	// shortened value to show this.
	if (lineFeed == 0 || text[lineFeed - 1] != '\r') {
		report->Warn(at, "the line ends with a bare line feed, so its last"
			" byte is dropped as the carriage return of a CR LF line end"
			" would be: the value is " + ByteText::Quoted(ValueOf(line))
			+ "; end the lines of the list file with CR LF");
	}
	if (line.key == Key::kTextException && ValueOf(line) == kWildcardTitle) {
		report->Warn(at, "the text exception \"*\" spares every window, so"
			" Tobrel closes no window at all");
	}
	if (line.hasSize)
		_WarnAboutSizeFields(line, report);
}


void
ListReport::_WarnAboutSizeFields(const ListRuleLine& line,
	FileReport* report) const
{
	std::string_view value = ValueOf(line);
	// A size line without a tab has the use kNoTab and does not get here, so the tab is found.
	// Were it missing, tab + 1 would wrap to 0 and both fields would be the whole value.
	// "100-250<TAB>200-400" splits into height "100-250" and width "200-400"; a second tab would
	// stay in the width.
	size_t tab = value.find(kSizeFieldSeparator);
	struct {
		const char* name;
		std::string_view field;
		// Refers into line.size, so the array must not outlive line.
		const SizeRanges::Range& range;
	} fields[] = {
		{ "height", value.substr(0, tab), line.size.height },
		{ "width", value.substr(tab + 1), line.size.width },
	};
	for (const auto& field : fields) {
		std::string shown = ByteText::Quoted(field.field);
		size_t dash = field.field.find(kRangeSeparator);
		std::string what = std::string("the ") + field.name + " field " + shown;
		// Without a dash the field is a single number and not a range, so the missing digit is the
		// one thing to warn about.
		if (dash == std::string_view::npos) {
			if (!HoldsDigit(field.field)) {
				report->Warn(line.entry.match, what + " holds no number and"
					" reads as 0, so it matches a " + field.name + " of 0 only");
			}
			continue;
		}
		if (!field.range.IsEmpty())
			continue;
		// Looks after the first dash only. "100-101" has a number there, but nothing lies strictly
		// between 100 and 101, so the first reason is given. "100-" has none, its upper bound is
		// 0, and the second reason is given.
		std::string why = HoldsDigit(field.field.substr(dash + 1))
			? "both bounds of a range are excluded (100-200 matches 101 to 199)"
			: "nothing after the \"-\" is a number, so the upper bound is 0";
		report->Warn(line.entry.match, what + " matches no " + field.name
			+ ": " + why);
	}
}
