/*
 * Compiles the list text once and then judges windows against the result. The constructor makes a
 * pass for each key: titles go into a sorted list, size conditions into one common range, and of
 * each exception the first usable line is kept. A window is to close when its title or its size
 * matches and neither exception spares it. ShouldClose answers just that, while Explain reaches
 * the same answer and notes the lines behind it. A line field of 0 means that there is no such
 * rule.
 */
#include "CompiledWindowRules.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "LineCounter.h"
#include "ListFileKeys.h"
#include "WindowDimensions.h"

namespace {

const KeyLineLookup::Extent kListExtent = KeyLineLookup::Extent::kBeforeLastByte;

using Key = ListRuleLine::Key;
using Use = ListRuleLine::Use;

// Shorter values first, then byte order: most comparisons end at the length.
struct ShorterFirst {
	// The sort and both binary searches must use this same order. "b" comes before "aa", since 1
	// is less than 2.
	bool operator()(std::string_view a, std::string_view b) const
	{
		if (a.size() != b.size())
			return a.size() < b.size();
		return a < b;
	}
};

bool
IsWildcard(std::string_view value)
{
	return value == kWildcardTitle;
}


std::string_view
ValueOf(const KeyLineLookup::Entry& entry)
{
	return std::string_view(entry.value, (size_t)entry.valueLength);
}


// What every key has in common: an occurrence that no line feed follows
// ends the lookup, and one at the text's first byte is never used.
// kTaken means that the key's own condition decides.
Use
CommonUse(const KeyLineLookup::Entry& entry)
{
	if (entry.lineFeed < 0)
		return Use::kUnterminated;
	if (entry.match == 0)
		return Use::kAtFirstByte;
	return Use::kTaken;
}


void
Record(std::vector<ListRuleLine>* lines, Key key, Use use,
	const KeyLineLookup::Entry& entry, const SizeRanges* size = nullptr)
{
	if (lines == nullptr)
		return;
	ListRuleLine line;
	line.key = key;
	line.use = use;
	line.line = entry.match;
	line.entry = entry;
	if (size != nullptr) {
		line.hasSize = true;
		line.size = *size;
	}
	lines->push_back(line);
}


// Turns the offsets that the fields hold into the lines of those offsets,
// with a single pass over the text.
void
NumberLines(const BString& text, std::vector<int32*>& fields)
{
	// Sorted by offset so that the counter only moves forward. Just the pointers are reordered;
	// each value is rewritten in its place. An offset can come twice, once from a rule and once
	// from its report line.
	std::sort(fields.begin(), fields.end(),
		[](const int32* a, const int32* b) { return *a < *b; });
	LineCounter counter(text);
	for (int32* field : fields)
		*field = counter.LineAt((size_t)*field);
}

} // namespace


CompiledWindowRules::CompiledWindowRules()
{
}


CompiledWindowRules::CompiledWindowRules(const BString& listText,
	std::vector<ListRuleLine>* lines)
{
	if (lines != nullptr)
		lines->clear();
	// While compiling, every line field holds the offset of its key; they
	// are numbered at the end, all in one pass.
	_CompileTitleConditions(listText, lines);
	_CompileSizeConditions(listText, lines);
	_CompileSizeException(listText, lines);
	_CompileTextException(listText, lines);

	// The addresses are taken only now that the vectors have stopped growing; a later push_back
	// could move the elements and leave the pointers dangling.
	std::vector<int32*> fields;
	for (int32& line : fTitleLines)
		fields.push_back(&line);
	for (SizeLine& size : fSizeLines)
		fields.push_back(&size.line);
	for (int32* line : { &fTitleWildcardLine, &fSizeExceptionLine,
			&fTextExceptionLine }) {
		// 0 means absent and must stay 0. CommonUse refuses a key at offset 0, so no rule in use
		// has that value.
		if (*line > 0)
			fields.push_back(line);
	}
	if (lines != nullptr) {
		// The passes append key by key, so the report is brought into text order here. Sorting
		// after its pointers were collected would leave them on other entries.
		std::stable_sort(lines->begin(), lines->end(),
			[](const ListRuleLine& a, const ListRuleLine& b) {
				return a.entry.match < b.entry.match;
			});
		for (ListRuleLine& line : *lines)
			fields.push_back(&line.line);
	}
	NumberLines(listText, fields);
}


void
CompiledWindowRules::_CompileTitleConditions(const BString& listText,
	std::vector<ListRuleLine>* lines)
{
	struct TitleValue {
		std::string value;
		int32 line;
	};
	std::vector<TitleValue> titles;
	KeyLineLookup lookup(listText, kTextConditionKey, kTextConditionValueOffset,
		kListExtent);
	KeyLineLookup::Entry entry;
	while (lookup.NextOccurrence(&entry)) {
		// CommonUse goes first: it rules out offset 0, so the look at the byte before the key
		// stays inside the text.
		Use use = CommonUse(entry);
		// Only at the start of a line.
		if (use == Use::kTaken && listText.ByteAt(entry.match - 1) != '\n')
			use = Use::kNotAtLineStart;
		Record(lines, Key::kTitleCondition, use, entry);
		if (use != Use::kTaken)
			continue;
		std::string_view value = ValueOf(entry);
		if (IsWildcard(value) && fTitleWildcardLine == 0)
			fTitleWildcardLine = entry.match;
		titles.push_back({std::string(value), entry.match});
	}
	// Stable: of equal values, the first in the text is kept.
	std::stable_sort(titles.begin(), titles.end(),
		[](const TitleValue& a, const TitleValue& b) {
			return ShorterFirst()(a.value, b.value);
		});
	// Equal titles are neighbours now: of the same title at offsets 40 and 90, the one at 90 is
	// dropped. fTitles and fTitleLines grow together, so one index serves both.
	for (TitleValue& title : titles) {
		if (!fTitles.empty() && fTitles.back() == title.value)
			continue;
		fTitles.push_back(std::move(title.value));
		fTitleLines.push_back(title.line);
	}
}


void
CompiledWindowRules::_CompileSizeConditions(const BString& listText,
	std::vector<ListRuleLine>* lines)
{
	KeyLineLookup lookup(listText, kSizeConditionKey, kSizeConditionValueOffset,
		kListExtent);
	KeyLineLookup::Entry entry;
	while (lookup.NextOccurrence(&entry)) {
		Use use = CommonUse(entry);
		if (use != Use::kTaken) {
			Record(lines, Key::kSizeCondition, use, entry);
			continue;
		}
		SizeRanges ranges;
		if (!SizeRanges::Parse(entry.value, entry.valueLength, &ranges)) {
			Record(lines, Key::kSizeCondition, Use::kNoTab, entry);
			continue;
		}
		Record(lines, Key::kSizeCondition, Use::kTaken, entry, &ranges);
		// Each line is kept for Explain, which names the one that fails; the intersection serves
		// the quick test. Widths of 100 to 300 and of 200 to 400 leave 200 to 300.
		fSizeLines.push_back({ranges, entry.match});
		fSizeConditions.Intersect(ranges);
	}
}


void
CompiledWindowRules::_CompileSizeException(const BString& listText,
	std::vector<ListRuleLine>* lines)
{
	KeyLineLookup lookup(listText, kSizeExceptionKey, kSizeExceptionValueOffset,
		kListExtent);
	KeyLineLookup::Entry entry;
	while (lookup.NextOccurrence(&entry)) {
		if (fSizeExceptionLine > 0) {
			// Only the first taken line counts; the rest is recorded for a
			// report and never read.
			Record(lines, Key::kSizeException, Use::kNeverRead, entry);
			continue;
		}
		Use use = CommonUse(entry);
		if (use != Use::kTaken) {
			Record(lines, Key::kSizeException, use, entry);
			continue;
		}
		SizeRanges ranges;
		if (!SizeRanges::Parse(entry.value, entry.valueLength, &ranges)) {
			Record(lines, Key::kSizeException, Use::kNoTab, entry);
			continue;
		}
		Record(lines, Key::kSizeException, Use::kTaken, entry, &ranges);
		fSizeException = ranges;
		fSizeExceptionLine = entry.match;
		// Without a report nothing after the first taken line matters; with one, the loop goes on
		// to record the rest.
		if (lines == nullptr)
			break;
	}
}


void
CompiledWindowRules::_CompileTextException(const BString& listText,
	std::vector<ListRuleLine>* lines)
{
	KeyLineLookup lookup(listText, kTextExceptionKey, kTextExceptionValueOffset,
		kListExtent);
	KeyLineLookup::Entry entry;
	while (lookup.NextOccurrence(&entry)) {
		if (fTextExceptionLine > 0) {
			Record(lines, Key::kTextException, Use::kNeverRead, entry);
			continue;
		}
		Use use = CommonUse(entry);
		Record(lines, Key::kTextException, use, entry);
		if (use != Use::kTaken)
			continue;
		fTextException.assign(ValueOf(entry));
		fTextExceptionLine = entry.match;
		if (lines == nullptr)
			break;
	}
}


bool
CompiledWindowRules::ShouldClose(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	bool ruleMatches = _TitleConditionMatches(title);
	// One matching title is enough, whereas all size lines must hold together. Without size lines
	// nothing matches by size, so the range is not asked.
	if (!ruleMatches && !fSizeLines.empty()) {
		WindowDimensions size(frame);
		ruleMatches = fSizeConditions.Contains(size.Width(), size.Height());
	}
	return ruleMatches && CheckForExceptions(title, frame);
}


// True means that no exception spares the window, false that it must stay open.
bool
CompiledWindowRules::CheckForExceptions(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	if (fSizeExceptionLine > 0) {
		WindowDimensions size(frame);
		if (fSizeException.Contains(size.Width(), size.Height()))
			return false;
	}
	return !_SparedByText(title);
}


// Has to agree with ShouldClose, so a change to the rules belongs in both. The size lines are
// tried one by one here, not as an intersection, to find the line and field that fail.
WindowVerdict
CompiledWindowRules::Explain(const char* title, BRect frame) const
{
	if (title == nullptr)
		title = "";
	WindowVerdict verdict;
	WindowDimensions size(frame);
	verdict.width = size.Width();
	verdict.height = size.Height();

	verdict.titleLine = _TitleConditionLine(title, &verdict.titleWildcard);
	if (verdict.titleLine == 0) {
		// Line by line, width before height, as the carry flag goes: the
		// first field that fails decides.
		verdict.sizeStageRun = true;
		verdict.sizeLineCount = (int32)fSizeLines.size();
		for (const SizeLine& line : fSizeLines) {
			if (!line.ranges.width.Contains(verdict.width)) {
				verdict.failedField = WindowVerdict::Field::kWidth;
				verdict.failedRange = line.ranges.width;
			} else if (!line.ranges.height.Contains(verdict.height)) {
				verdict.failedField = WindowVerdict::Field::kHeight;
				verdict.failedRange = line.ranges.height;
			} else {
				continue;
			}
			verdict.failedSizeLine = line.line;
			break;
		}
		if (!fSizeLines.empty() && verdict.failedSizeLine == 0) {
			verdict.firstSizeLine = fSizeLines.front().line;
			verdict.lastSizeLine = fSizeLines.back().line;
			verdict.sizeConditions = fSizeConditions;
		}
	}

	if (verdict.RuleMatched()) {
		verdict.exceptionsAsked = true;
		verdict.sizeExceptionLine = fSizeExceptionLine;
		verdict.sizeException = fSizeException;
		verdict.textExceptionLine = fTextExceptionLine;
		verdict.textException = fTextException;
		// Size goes before text, so a window that both would spare is reported as kBySize.
		if (fSizeExceptionLine > 0
			&& fSizeException.Contains(verdict.width, verdict.height))
			verdict.spared = WindowVerdict::Spared::kBySize;
		else if (_SparedByText(title))
			verdict.spared = WindowVerdict::Spared::kByText;
	}
	verdict.close = verdict.RuleMatched()
		&& verdict.spared == WindowVerdict::Spared::kNo;
	return verdict;
}


bool
CompiledWindowRules::GetSizeConditions(SizeRanges* ranges) const
{
	// On false, *ranges is left as it was.
	if (fSizeLines.empty())
		return false;
	*ranges = fSizeConditions;
	return true;
}


bool
CompiledWindowRules::_TitleConditionMatches(const char* title) const
{
	if (fTitleWildcardLine > 0)
		return true;
	if (fTitles.empty())
		return false;
	std::string_view wanted(title);
	auto found = std::lower_bound(fTitles.begin(), fTitles.end(), wanted,
		ShorterFirst());
	// lower_bound gives the first title not below the wanted one: "abc" among "ab" and "abd" lands
	// on "abd", so equality must still be tested.
	return found != fTitles.end() && *found == wanted;
}


int32
CompiledWindowRules::_TitleConditionLine(const char* title, bool* wildcard) const
{
	std::string_view wanted(title);
	auto found = std::lower_bound(fTitles.begin(), fTitles.end(), wanted,
		ShorterFirst());
	int32 line = found != fTitles.end() && *found == wanted
		? fTitleLines[found - fTitles.begin()] : 0;
	*wildcard = false;
	if (fTitleWildcardLine > 0 && (line == 0 || fTitleWildcardLine < line)) {
		line = fTitleWildcardLine;
		*wildcard = true;
	}
	return line;
}


bool
CompiledWindowRules::_SparedByText(const char* title) const
{
	// Without this rule no title is spared here. With it, the whole title must be equal byte for
	// byte, unless the rule is the wildcard.
	return fTextExceptionLine > 0
		&& (IsWildcard(fTextException) || strcmp(fTextException.c_str(), title) == 0);
}
