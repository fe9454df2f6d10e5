// One occurrence of a rule key in the list text and what the window rules
// make of it, as CompiledWindowRules records it while it compiles: the
// rules themselves are made of the taken ones, and a report of the file
// shows every one, with the reason why it is not taken.
#ifndef LIST_RULE_LINE_H
#define LIST_RULE_LINE_H

#include "KeyLineLookup.h"
#include "SizeRanges.h"

struct ListRuleLine {
	enum class Key {
		kTitleCondition,	// "TextCondition="
		kSizeCondition,		// "SizeCondition="
		kSizeException,		// "SizeConditionException"
		kTextException,		// "TextConditionException"
	};

	enum class Use {
		kTaken,				// a rule of the list
		kAtFirstByte,		// the key is the text's very first byte
		kNotAtLineStart,	// a title condition with bytes before it on its line
		kNoTab,				// a size value without a tab
		kNeverRead,			// an exception after the first taken one of its key
		kUnterminated,		// no line feed follows: the key's lookup ends here
	};

	Key key;
	Use use;
	int32 line;					// of the key's first byte, from 1
	KeyLineLookup::Entry entry;	// its value points into the list text
	// What a size value accepts, when it holds a tab.
	bool hasSize = false;
	SizeRanges size;
};

#endif // LIST_RULE_LINE_H
