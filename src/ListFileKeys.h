// The rule keys of the list file and the offset of each key's value from
// the key's first byte. The exception keys have no equals sign: one
// separator byte follows them, whatever it is.
#ifndef LIST_FILE_KEYS_H
#define LIST_FILE_KEYS_H

#include <SupportDefs.h>

// Title condition; counts only at the start of a line.
inline constexpr const char* kTextConditionKey = "TextCondition=";
inline constexpr int32 kTextConditionValueOffset = 14;

// Size condition; counts anywhere, when its value holds a tab.
inline constexpr const char* kSizeConditionKey = "SizeCondition=";
inline constexpr int32 kSizeConditionValueOffset = 14;

// Size exception; the first line whose value holds a tab.
inline constexpr const char* kSizeExceptionKey = "SizeConditionException";
inline constexpr int32 kSizeExceptionValueOffset = 23;

// Text exception; the first line.
inline constexpr const char* kTextExceptionKey = "TextConditionException";
inline constexpr int32 kTextExceptionValueOffset = 23;

// The title value that matches every title.
inline constexpr const char* kWildcardTitle = "*";

// Separates a size value's height field (before) from its width field.
inline constexpr char kSizeFieldSeparator = '\t';
// Makes a size field a range: lower bound before it, upper bound after.
inline constexpr char kRangeSeparator = '-';

#endif // LIST_FILE_KEYS_H
