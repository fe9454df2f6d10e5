// The compiled window rules' own account of themselves: every occurrence of
// a rule key recorded with its line and what the rules make of it, and the
// explained window test, which must give the watcher's answer and name the
// lines that decided it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "ListRuleLine.h"

namespace {

using Key = ListRuleLine::Key;
using Use = ListRuleLine::Use;
using Field = WindowVerdict::Field;
using Spared = WindowVerdict::Spared;

}	// namespace


TEST(RecordedRuleLines, EveryOccurrenceWithItsLineAndUse)
{
	// The first and the last line hold the two edge positions: a key at byte 0 and an entry that
	// the text's end cuts off. Neither becomes a rule, yet both must be recorded.
	BString text(
		"TextCondition=First\r\n"					// 1: at the first byte
		"Window rules\r\n"							// 2
		"TextCondition=Popup\r\n"					// 3
		"  TextCondition=Indented\r\n"				// 4
		"SizeCondition=100 200\r\n"					// 5: no tab
		"SizeCondition=100-250\t200-400\r\n"		// 6
		"SizeConditionException=0-60\r\n"			// 7: no tab, passed over
		"SizeConditionException=0-60\t0-60\r\n"		// 8
		"SizeConditionException=0-90\t0-90\r\n"		// 9: never read
		"TextConditionException=Downloads\r\n"		// 10
		"TextConditionException=Mail\r\n"			// 11: never read
		"TextCondition=Last");						// 12: no line end
	// Filled by the constructor when its address is passed; the rules built without it further
	// down serve as the comparison.
	std::vector<ListRuleLine> lines;
	CompiledWindowRules rules(text, &lines);
	struct Expected {
		Key key;
		Use use;
		int32 line;
		const char* value;
	} expected[] = {
		{ Key::kTitleCondition, Use::kAtFirstByte, 1, "First" },
		{ Key::kTitleCondition, Use::kTaken, 3, "Popup" },
		{ Key::kTitleCondition, Use::kNotAtLineStart, 4, "Indented" },
		{ Key::kSizeCondition, Use::kNoTab, 5, "100 200" },
		{ Key::kSizeCondition, Use::kTaken, 6, "100-250\t200-400" },
		{ Key::kSizeException, Use::kNoTab, 7, "0-60" },
		{ Key::kSizeException, Use::kTaken, 8, "0-60\t0-60" },
		{ Key::kSizeException, Use::kNeverRead, 9, "0-90\t0-90" },
		{ Key::kTextException, Use::kTaken, 10, "Downloads" },
		{ Key::kTextException, Use::kNeverRead, 11, "Mail" },
		{ Key::kTitleCondition, Use::kUnterminated, 12, "" },
	};
	// Must stop the test on a mismatch, because the loop indexes expected by the size of lines.
	ASSERT_EQ(lines.size(), std::size(expected));
	for (size_t i = 0; i < lines.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(lines[i].key, expected[i].key);
		EXPECT_EQ(lines[i].use, expected[i].use);
		EXPECT_EQ(lines[i].line, expected[i].line);
		// The value is built from pointer and length, so the check does not depend on a
		// terminating NUL.
		EXPECT_EQ(std::string(lines[i].entry.value, lines[i].entry.valueLength),
			expected[i].value);
	}
	EXPECT_TRUE(lines[4].hasSize);
	EXPECT_EQ(lines[4].size.height.low, 101);
	EXPECT_EQ(lines[4].size.width.high, 399);

	// Recording changes nothing of the rules.
	CompiledWindowRules plain(text);
	for (const char* title : { "Popup", "First", "Indented", "Last", "Downloads" }) {
		for (BRect frame : { BRect(0, 0, 300, 150), BRect(0, 0, 50, 40) }) {
			EXPECT_EQ(rules.ShouldClose(title, frame), plain.ShouldClose(title, frame))
				<< title;
		}
	}
}


// The explanation names the deciding lines, and its answer is the window
// test's.
TEST(ExplainedVerdict, NamesTheLinesThatDecided)
{
	BString text(
		"Window rules\r\n"							// 1
		"TextCondition=Special offer\r\n"			// 2
		"TextCondition=*\r\n"						// 3
		"TextCondition=Special offer\r\n"			// 4: the same value again
		"SizeCondition=100-250\t200-400\r\n"		// 5
		"SizeCondition=120-240\t0-1000\r\n"			// 6
		"SizeConditionException=0-60\t0-60\r\n"		// 7
		"TextConditionException=Downloads\r\n");	// 8
	// Has no title condition, so that the size conditions decide and their line numbers can be
	// checked.
	BString noWildcard(
		"Window rules\r\n"
		"SizeCondition=100-250\t200-400\r\n"		// 2
		"SizeCondition=120-240\t0-1000\r\n"			// 3
		"TextConditionException=Downloads\r\n");	// 4
	struct Case {
		const char* name;
		const BString& list;
		const char* title;
		BRect frame;
		bool close;
		// In this and the other line fields, 0 means that no such line took part in the answer.
		int32 titleLine;
		bool wildcard;
		int32 failedSizeLine;
		Field failedField;
		int32 firstSizeLine;
		int32 lastSizeLine;
		Spared spared;
	} cases[] = {
		{ "first title line in the text", text, "Special offer", BRect(0, 0, 500, 400),
			true, 2, false, 0, Field::kNone, 0, 0, Spared::kNo },
		{ "wildcard before a later exact line", text, "Anything", BRect(0, 0, 500, 400),
			true, 3, true, 0, Field::kNone, 0, 0, Spared::kNo },
		{ "spared by size", text, "Special offer", BRect(0, 0, 50, 40),
			false, 2, false, 0, Field::kNone, 0, 0, Spared::kBySize },
		{ "spared by text", text, "Downloads", BRect(0, 0, 300, 150),
			false, 3, true, 0, Field::kNone, 0, 0, Spared::kByText },
		{ "every size line matches", noWildcard, "News", BRect(0, 0, 300, 150),
			true, 0, false, 0, Field::kNone, 2, 3, Spared::kNo },
		{ "the width fails first", noWildcard, "News", BRect(0, 0, 100, 110),
			false, 0, false, 2, Field::kWidth, 0, 0, Spared::kNo },
		{ "the second line's height fails", noWildcard, "News", BRect(0, 0, 300, 110),
			false, 0, false, 3, Field::kHeight, 0, 0, Spared::kNo },
		{ "size matches, text spares", noWildcard, "Downloads", BRect(0, 0, 300, 150),
			false, 0, false, 0, Field::kNone, 2, 3, Spared::kByText },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		CompiledWindowRules rules(test.list);
		WindowVerdict verdict = rules.Explain(test.title, test.frame);
		EXPECT_EQ(verdict.close, test.close);
		// The plain test and the explained one must agree, or nagcheck would explain an answer
		// that the watcher does not give.
		EXPECT_EQ(rules.ShouldClose(test.title, test.frame), test.close);
		EXPECT_EQ(verdict.titleLine, test.titleLine);
		EXPECT_EQ(verdict.titleWildcard, test.wildcard);
		EXPECT_EQ(verdict.failedSizeLine, test.failedSizeLine);
		EXPECT_EQ(verdict.failedField, test.failedField);
		EXPECT_EQ(verdict.firstSizeLine, test.firstSizeLine);
		EXPECT_EQ(verdict.lastSizeLine, test.lastSizeLine);
		EXPECT_EQ(verdict.spared, test.spared);
	}
}


TEST(ExplainedVerdict, ExceptionsAreAskedOnlyWhenARuleMatched)
{
	// The text exception spares every title, so both windows below stay open, and only the
	// verdict's other fields tell the reasons apart.
	BString text("Window rules\r\nTextCondition=Popup\r\n"
		"SizeConditionException=0-60\t0-60\r\nTextConditionException=*\r\n");
	CompiledWindowRules rules(text);
	WindowVerdict noRule = rules.Explain("News", BRect(0, 0, 300, 150));
	EXPECT_FALSE(noRule.close);
	EXPECT_FALSE(noRule.exceptionsAsked);
	// Having no size condition at all does not count as a match, although none has failed.
	EXPECT_EQ(noRule.sizeLineCount, 0);

	WindowVerdict spared = rules.Explain("Popup", BRect(0, 0, 300, 150));
	EXPECT_FALSE(spared.close);
	EXPECT_TRUE(spared.exceptionsAsked);
	// The size exception was asked as well and is named, but 300 by 150 lies outside its 1 to 59,
	// so the text exception is the one that spares.
	EXPECT_EQ(spared.sizeExceptionLine, 3);
	EXPECT_EQ(spared.textExceptionLine, 4);
	EXPECT_EQ(spared.spared, Spared::kByText);
}
