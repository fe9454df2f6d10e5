/*
 * Each query starts its own KeyLineLookup over the shared text, so no search position carries over
 * between calls.
 */
#include "NagSettings.h"


NagSettings::NagSettings(const BString& text)
	:
	fText(text)
{
}


bool
NagSettings::AlwaysWuffer() const
{
	KeyLineLookup::Entry entry;
	// The value runs to the line feed, so a CR LF line yields "yes\r", which does not equal "yes".
	return KeyLineLookup::First(fText, kAlwaysWufferKey, kAlwaysWufferValueOffset,
			KeyLineLookup::Extent::kToLineFeed, &entry)
		&& entry.ValueEquals("yes");
}


KeyLineLookup
NagSettings::AlwaysWufferEntries() const
{
	return KeyLineLookup(fText, kAlwaysWufferKey, kAlwaysWufferValueOffset,
		KeyLineLookup::Extent::kToLineFeed);
}


KeyLineLookup
NagSettings::NagAppEntries() const
{
	return KeyLineLookup(fText, kNagAppKey, kNagAppValueOffset,
		KeyLineLookup::Extent::kToLineFeed);
}


int32
NagSettings::CountNagAppEntries(const char* signature) const
{
	KeyLineLookup entries = NagAppEntries();
	KeyLineLookup::Entry entry;
	int32 count = 0;
	while (entries.Next(&entry)) {
		// Duplicate entries count separately; a null signature matches entries with empty values.
		if (entry.ValueEquals(signature))
			count++;
	}
	return count;
}
