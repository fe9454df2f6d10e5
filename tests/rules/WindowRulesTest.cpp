/*
 * Holds two implementations of the same window rules to one set of tables, so that a change in one
 * that the other lacks is noticed. A row gives a rule list, a title, a frame and the expected
 * close answer; ExpectBothForms builds both forms from the list and checks them against the row
 * and against each other. One example list is run against five windows, and a larger table then
 * gives edge cases lists of their own. The conversion of a frame to whole numbers is checked
 * separately at the end, because size conditions compare integers.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "LiteralWindowRules.h"
#include "WindowDimensions.h"

namespace {

// Joins lines, each ended by lineEnd.
std::string
Lines(std::initializer_list<const char*> lines, const char* lineEnd = "\r\n")
{
	// Lines end in carriage return and line feed by default because a list value loses the byte
	// before its line feed. With a bare line feed "Popup" would turn into "Popu".
	std::string text;
	for (const char* line : lines)
		text.append(line).append(lineEnd);
	return text;
}

// A frame of the given width and height.
BRect
Size(float width, float height)
{
	// Width is right minus left with nothing added, so the numbers given here are the ones the
	// conditions see.
	return BRect(0, 0, width, height);
}

struct RuleCase {
	const char* name;
	// Written out directly, without Lines, where a row needs a missing or mixed line end.
	std::string list;
	const char* title;
	// Conditions name the height first, so a frame 300 wide and 120 high is matched by "120\t300".
	BRect frame;
	// The final answer, after exceptions: a title match that a size exception spares is false
	// here.
	bool close;
};

// GoogleTest finds this overload through the namespace of RuleCase and prints the row's name
// instead of the raw bytes of the struct.
void
PrintTo(const RuleCase& c, std::ostream* out)
{
	*out << c.name;
}

// Both forms answer the row's close answer, and the same exception answer.
void
ExpectBothForms(const RuleCase& c)
{
	BString list(c.list.c_str());
	// BString stops at a NUL, so equal lengths prove that the whole list reached the rules.
	ASSERT_EQ((size_t)list.Length(), c.list.size());
	LiteralWindowRules literal(list);
	CompiledWindowRules compiled(list);
	EXPECT_EQ(literal.ShouldClose(c.title, c.frame), c.close) << "literal";
	EXPECT_EQ(compiled.ShouldClose(c.title, c.frame), c.close) << "compiled";
	// A row holds no expected exception answer, so the two forms are compared with each other
	// here; fixed values are checked in ExceptionTestAnswersTheRows.
	EXPECT_EQ(literal.CheckForExceptions(c.title, c.frame),
		compiled.CheckForExceptions(c.title, c.frame)) << "exception answers differ";
}

// GoogleTest makes this part of the test name, so row names must be unique and consist of letters,
// digits and underscores.
std::string
CaseName(const testing::TestParamInfo<RuleCase>& info)
{
	return info.param.name;
}


// The six-line example list: two title conditions, a size condition and one
// exception of each kind.
const std::string kExampleList = Lines({
	"Window rules",
	"TextCondition=Special offer",
	"TextCondition=Register now!",
	"SizeCondition=100-250\t200-400",
	"SizeConditionException=0-60\t0-60",
	"TextConditionException=Downloads",
});

struct ExampleRow {
	const char* title;
	BRect frame;
	int32 width;
	int32 height;
	bool close;
};

// Row 1 closes by title, and row 2 has the same title but is spared because 40 and 50 both lie
// within 0-60. Row 3 closes by size, with height 150 in 100-250 and width 300 in 200-400; row 4
// has that size but the excepted title. Row 5 is 200 wide and 100 high, exactly on both lower
// bounds, which do not belong to the range.
const ExampleRow kExampleRows[] = {
	{"Special offer", BRect(0, 0, 500, 400), 500, 400, true},
	{"Special offer", BRect(0, 0, 50, 40), 50, 40, false},
	{"News", BRect(0, 0, 300, 150), 300, 150, true},
	{"Downloads", BRect(0, 0, 300, 150), 300, 150, false},
	{"News", BRect(10, 10, 210, 110), 200, 100, false},
};

class WorkedExample : public testing::TestWithParam<ExampleRow> {};

TEST_P(WorkedExample, BothFormsAnswerTheRow)
{
	const ExampleRow& row = GetParam();
	// The size is checked before the rules, so a wrong conversion shows as such and not just as a
	// wrong close answer.
	WindowDimensions size(row.frame);
	EXPECT_EQ(size.Width(), row.width);
	EXPECT_EQ(size.Height(), row.height);
	ExpectBothForms({"row", kExampleList, row.title, row.frame, row.close});
}

// The prefix makes the suite Rows/WorkedExample, which keeps it apart from the plain test of the
// same name below.
INSTANTIATE_TEST_SUITE_P(Rows, WorkedExample, testing::ValuesIn(kExampleRows));

TEST(WorkedExample, ExceptionTestAnswersTheRows)
{
	BString list(kExampleList.c_str());
	LiteralWindowRules literal(list);
	CompiledWindowRules compiled(list);
	// Rows 1 to 4: not spared, spared by size, not spared, spared by text.
	const bool expected[] = {true, false, true, false};
	// True means that no exception applies and the window may still be closed. The fifth row is
	// left out because it has no entry in expected.
	for (int i = 0; i < 4; i++) {
		const ExampleRow& row = kExampleRows[i];
		EXPECT_EQ(literal.CheckForExceptions(row.title, row.frame), expected[i]) << i;
		EXPECT_EQ(compiled.CheckForExceptions(row.title, row.frame), expected[i]) << i;
	}
}


// The frame (100, 80, 400, 200): width 300, height 120.
const BRect kFrame(100, 80, 400, 200);

// Must stay below kFrame and Lines' other users of static data it copies, since objects in one
// file are initialised in order of definition. For titles, a key counts at the start of a line but
// not at the first byte of the list, and one matching line is enough. A lone "*" matches any
// title, while "Pop*" is plain text. Text exceptions are looser, as they are also found in
// mid-line.
const RuleCase kRuleCases[] = {
	{"EmptyList", "", "Popup", kFrame, false},
	{"EmptyListEmptyTitle", "", "", kFrame, false},

	// Title conditions: line start, line ends, the last byte.
	{"TitleKeyAtFirstByteUnused", Lines({"TextCondition=Popup"}), "Popup", kFrame, false},
	{"TitleKeyOnSecondLine", Lines({"x", "TextCondition=Popup"}), "Popup", kFrame, true},
	{"TitleKeyIndented", Lines({"x", " TextCondition=Popup"}), "Popup", kFrame, false},
	{"TitleKeyMidLine", Lines({"x", "a TextCondition=Popup"}), "Popup", kFrame, false},
	{"TitleKeyAfterTab", Lines({"x", "\tTextCondition=Popup"}), "Popup", kFrame, false},
	{"BareLineFeedLosesLastByte", Lines({"x", "TextCondition=Popup"}, "\n"), "Popu", kFrame, true},
	{"BareLineFeedFullValueMisses", Lines({"x", "TextCondition=Popup"}, "\n"), "Popup", kFrame, false},
	{"LastLineWithoutLineEnd", "x\r\nTextCondition=Popup", "Popup", kFrame, false},
	{"LastLineEndsInCarriageReturnOnly", "x\r\nTextCondition=Popup\r", "Popup", kFrame, false},
	{"TitleCaseCounts", Lines({"x", "TextCondition=Popup"}), "popup", kFrame, false},
	{"TitleTrailingBlankCounts", Lines({"x", "TextCondition=Popup "}), "Popup", kFrame, false},
	{"Utf8Title", Lines({"x", "TextCondition=Gr\xc3\xbc\xc3\x9f" "e"}), "Gr\xc3\xbc\xc3\x9f" "e", kFrame, true},
	{"Utf8BareLineFeedCutsInsideLetter", Lines({"x", "TextCondition=Caf\xc3\xa9"}, "\n"), "Caf\xc3", kFrame, true},
	{"LaterTitleConditionMatches", Lines({"x", "TextCondition=A", "TextCondition=B"}), "B", kFrame, true},
	{"EmptyTitleValue", Lines({"x", "TextCondition="}), "", kFrame, true},
	{"EmptyTitleValueMissesOthers", Lines({"x", "TextCondition="}), "a", kFrame, false},
	{"ShortValueIsEmpty", "x\nTextCondition=\n", "", kFrame, true},

	// The wildcard.
	{"WildcardMatchesEveryTitle", Lines({"x", "TextCondition=*"}), "Anything", kFrame, true},
	{"StarBlankIsNoWildcard", Lines({"x", "TextCondition=* "}), "Anything", kFrame, false},
	{"StarBlankMatchesItself", Lines({"x", "TextCondition=* "}), "* ", kFrame, true},
	{"StarInsideValueIsLiteral", Lines({"x", "TextCondition=Pop*"}), "Popup", kFrame, false},

	// Size conditions: height first, width second.
	{"SizeHeightThenWidth", Lines({"x", "SizeCondition=120\t300"}), "t", kFrame, true},
	{"SizeWidthThenHeightMisses", Lines({"x", "SizeCondition=300\t120"}), "t", kFrame, false},
	{"SizeKeyIndented", Lines({"x", "  SizeCondition=120\t300"}), "t", kFrame, true},
	{"SizeKeyInsideOtherValue", Lines({"x", "TextCondition=Foo SizeCondition=120\t300"}), "t", kFrame, true},
	{"SizeKeyAtFirstByteUnused", Lines({"SizeCondition=120\t300"}), "t", kFrame, false},
	{"SecondKeyOnLineUnused", Lines({"x", "SizeCondition=1\t1 SizeCondition=120\t300"}), "t", kFrame, false},
	{"SecondKeyOnLineIsInFirstValue", Lines({"x", "SizeCondition=1\t1 SizeCondition=120\t300"}), "t", Size(1, 1), true},
	{"RangeLowerBoundExcluded", Lines({"x", "SizeCondition=100-200\t300"}), "t", Size(300, 100), false},
	{"RangeJustAboveLower", Lines({"x", "SizeCondition=100-200\t300"}), "t", Size(300, 101), true},
	{"RangeJustBelowUpper", Lines({"x", "SizeCondition=100-200\t300"}), "t", Size(300, 199), true},
	{"RangeUpperBoundExcluded", Lines({"x", "SizeCondition=100-200\t300"}), "t", Size(300, 200), false},
	{"RangeWithoutLowerFrom1", Lines({"x", "SizeCondition=-300\t300"}), "t", Size(300, 1), true},
	{"RangeWithoutLowerNot0", Lines({"x", "SizeCondition=-300\t300"}), "t", Size(300, 0), false},
	{"RangeWithoutLowerTo299", Lines({"x", "SizeCondition=-300\t300"}), "t", Size(300, 299), true},
	{"RangeWithoutUpperMatchesNothing", Lines({"x", "SizeCondition=300-\t300"}), "t", Size(300, 301), false},
	{"StarFieldIsZero", Lines({"x", "SizeCondition=*\t*"}), "t", Size(0, 0), true},
	{"StarFieldOnlyZero", Lines({"x", "SizeCondition=*\t*"}), "t", Size(1, 0), false},
	{"FieldWithUnit", Lines({"x", "SizeCondition=120 px\t300px"}), "t", kFrame, true},
	{"FieldLeadingBlanksAndSign", Lines({"x", "SizeCondition= +120\t 300"}), "t", kFrame, true},
	{"WidthFieldKeepsFurtherTabs", Lines({"x", "SizeCondition=120\t\t300"}), "t", kFrame, true},
	{"NegativeWidthNeverMatches", Lines({"x", "SizeCondition=0\t-10"}), "t", BRect(10, 0, 0, 0), false},
	{"HugeFieldSaturates", Lines({"x", "SizeCondition=0\t99999999999"}), "t", BRect(0, 0, INFINITY, 0), true},
	{"RangeToSaturatedUpper", Lines({"x", "SizeCondition=0\t1-99999999999"}), "t", BRect(0, 0, 3e9f, 0), false},
	{"EveryLineMustMatch", Lines({"x", "SizeCondition=120\t300", "SizeCondition=50\t50"}), "t", kFrame, false},
	{"EveryLineMustMatchOther", Lines({"x", "SizeCondition=120\t300", "SizeCondition=50\t50"}), "t", Size(50, 50), false},
	{"OverlappingLinesAllMatch", Lines({"x", "SizeCondition=100-200\t300", "SizeCondition=110-130\t200-400"}), "t", kFrame, true},
	{"FailedLineBeforeMatchingLine", Lines({"x", "SizeCondition=1\t1", "SizeCondition=120\t300"}), "t", kFrame, false},
	{"LineWithoutTabIgnored", Lines({"x", "SizeCondition=120 300", "SizeCondition=120\t300"}), "t", kFrame, true},
	{"OnlyLineWithoutTabNothing", Lines({"x", "SizeCondition=0 0"}), "t", Size(0, 0), false},
	{"TabDroppedAsLastByte", "x\nSizeCondition=0\t\n", "t", Size(0, 0), false},
	{"EmptySizeValue", Lines({"x", "SizeCondition="}), "t", Size(0, 0), false},

	// Frames.
	{"FrameTruncatesTowardZero", Lines({"x", "SizeCondition=100\t299"}), "t", BRect(0.5f, 0, 300.4f, 100), true},
	{"NegativeHalfIsZero", Lines({"x", "SizeCondition=0\t0"}), "t", BRect(0, 0, -0.5f, 0), true},
	{"NanFrameIsZero", Lines({"x", "SizeCondition=0\t0"}), "t", BRect(NAN, 0, 5, NAN), true},

	// Exceptions.
	{"TitleMatchSparedBySize", Lines({"x", "TextCondition=Popup", "SizeCondition=120\t300",
		"SizeConditionException=120\t300"}), "Popup", kFrame, false},
	{"SizeMatchSparedByText", Lines({"x", "SizeCondition=120\t300", "TextConditionException=Mail"}),
		"Mail", kFrame, false},
	{"OnlyFirstTextException", Lines({"x", "TextCondition=*", "TextConditionException=Downloads",
		"TextConditionException=Mail"}), "Mail", kFrame, true},
	{"FirstTextExceptionSpares", Lines({"x", "TextCondition=*", "TextConditionException=Downloads",
		"TextConditionException=Mail"}), "Downloads", kFrame, false},
	{"WildcardTextExceptionSparesAll", Lines({"x", "TextCondition=*", "SizeCondition=120\t300",
		"TextConditionException=*"}), "Popup", kFrame, false},
	{"TextExceptionAtFirstByteSkipped", Lines({"TextConditionException=Popup", "TextCondition=Popup"}),
		"Popup", kFrame, true},
	{"TextExceptionAfterSkippedOne", Lines({"TextConditionException=Popup", "TextCondition=*",
		"TextConditionException=Mail"}), "Mail", kFrame, false},
	{"TextExceptionMidLine", Lines({"x", "TextCondition=*", "see TextConditionException=Mail"}),
		"Mail", kFrame, false},
	{"SizeExceptionWithoutTabPassedOver", Lines({"x", "TextCondition=*", "SizeConditionException=5 5",
		"SizeConditionException=0-60\t0-60"}), "t", Size(50, 40), false},
	{"SizeExceptionSecondLineDoesNotSpare", Lines({"x", "TextCondition=*", "SizeConditionException=5 5",
		"SizeConditionException=0-60\t0-60"}), "t", Size(100, 40), true},
	{"OnlyFirstSizeException", Lines({"x", "TextCondition=*", "SizeConditionException=1\t1",
		"SizeConditionException=120\t300"}), "t", kFrame, true},
	{"SizeExceptionNeedsBothFields", Lines({"x", "TextCondition=*", "SizeConditionException=120\t1"}),
		"t", kFrame, true},
	{"SizeExceptionFailsTextExceptionSpares", Lines({"x", "TextCondition=*", "SizeConditionException=1\t1",
		"TextConditionException=t"}), "t", kFrame, false},
	{"ExceptionSeparatorNotExamined", Lines({"x", "TextCondition=*", "SizeConditionException:0-60\t0-60",
		"TextConditionException:Downloads"}), "Downloads", kFrame, false},
	{"ExceptionColonSizeSpares", Lines({"x", "TextCondition=*", "SizeConditionException:0-60\t0-60"}),
		"t", Size(50, 40), false},
	{"ExceptionWithoutSeparatorLosesFirstByte", Lines({"x", "TextCondition=*",
		"TextConditionExceptionMail"}), "ail", kFrame, false},
	{"ShortTextExceptionIsEmpty", "x\r\nTextCondition=*\r\nTextConditionException=\n", "", kFrame, false},
	{"ShortTextExceptionSparesOnlyEmpty", "x\r\nTextCondition=*\r\nTextConditionException=\n", "a", kFrame, true},
	{"ExceptionsWithoutRuleNeverClose", Lines({"x", "TextConditionException=Other"}), "t", kFrame, false},
};

// Range bounds are exclusive: 100-200 takes 101 and 199 but neither 100 nor 200. A missing bound
// acts as 0, so "-300" takes 1 to 299, while "300-" would need a number above 300 and below 0 and
// matches nothing.
class WindowRuleTable : public testing::TestWithParam<RuleCase> {};

// Size lines combine differently from title lines: those with a tab must all match, so 120 by 300
// followed by 50 by 50 closes neither size. A line without a tab is passed over and does not spoil
// the others.
TEST_P(WindowRuleTable, BothFormsAnswer)
{
	// For exceptions the first usable line of a kind decides, and a later one is not consulted. A
	// size exception without a tab is skipped in favour of the next, and a size exception that
	// fails still leaves the text exception to spare the window.
	ExpectBothForms(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowRuleTable, testing::ValuesIn(kRuleCases), CaseName);


TEST(WindowDimensions, TruncatesAndSaturates)
{
	struct Case { float value; int32 expected; };
	// Converting NaN or an out-of-range float to an integer is undefined in C++, so these values
	// need answers of their own. 2147483648 is one above INT32_MAX and saturates, while 2147483520
	// is the largest float below it and converts exactly.
	const Case cases[] = {
		{299.9f, 299}, {-0.5f, 0}, {-299.9f, -299}, {0.0f, 0}, {NAN, 0},
		{INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN}, {3e9f, INT32_MAX},
		{-3e9f, INT32_MIN}, {2147483648.0f, INT32_MAX}, {-2147483648.0f, INT32_MIN},
		{2147483520.0f, 2147483520},
	};
	for (const Case& c : cases)
		EXPECT_EQ(WindowDimensions::Truncate(c.value), c.expected) << c.value;

	// 400 - 100 gives 300 and 200 - 80 gives 120; the edges are not counted as extra pixels.
	WindowDimensions frame(BRect(100, 80, 400, 200));
	EXPECT_EQ(frame.Width(), 300);
	EXPECT_EQ(frame.Height(), 120);
}

} // namespace
