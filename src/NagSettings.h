// The keys of the settings file, read from its text.
//
//	AlwaysWuffer	first occurrence only; its value, from 13 bytes after the
//					key to the line feed, must be exactly "yes" to start
//					watching at launch.
//	NagApp			every occurrence, in text order; its value, from 8 bytes
//					after the key to the line feed, is the signature of an
//					application to watch.
//
// The text is referred to, not copied: it must outlive this object and the
// lookups it hands out.
#ifndef NAG_SETTINGS_H
#define NAG_SETTINGS_H

#include <String.h>

#include "KeyLineLookup.h"

class NagSettings {
public:
	// The key's 12 bytes and one separator byte, which is not examined.
	static constexpr const char* kAlwaysWufferKey = "AlwaysWuffer";
	static constexpr int32 kAlwaysWufferValueOffset = 13;
	// The key's 6 bytes and two bytes that are not examined ("1=", "2=").
	static constexpr const char* kNagAppKey = "NagApp";
	static constexpr int32 kNagAppValueOffset = 8;

	explicit NagSettings(const BString& text);

	// True when the first AlwaysWuffer entry says exactly "yes".
	bool AlwaysWuffer() const;
	// Every AlwaysWuffer occurrence, for a report of the file: AlwaysWuffer
	// reads the first one only, and only when it is used.
	KeyLineLookup AlwaysWufferEntries() const;

	// The NagApp entries in text order; each entry's value is a signature,
	// to be matched with Entry::ValueEquals. Walking them allocates nothing.
	KeyLineLookup NagAppEntries() const;

	// How many NagApp entries name this signature: the scans one poll makes.
	int32 CountNagAppEntries(const char* signature) const;

private:
	const BString& fText;
};

#endif // NAG_SETTINGS_H
