#include "NagSettings.h"

namespace {

// The key's 12 bytes and one separator byte, which is not examined.
const char* const kAlwaysWufferKey = "AlwaysWuffer";
const int32 kAlwaysWufferValueOffset = 13;

// The key's 6 bytes and two bytes that are not examined ("1=", "2=", ...).
const char* const kNagAppKey = "NagApp";
const int32 kNagAppValueOffset = 8;

} // namespace


NagSettings::NagSettings(const BString& text)
	:
	fText(text)
{
}


bool
NagSettings::AlwaysWuffer() const
{
	KeyLineLookup::Entry entry;
	return KeyLineLookup::First(fText, kAlwaysWufferKey, kAlwaysWufferValueOffset,
			KeyLineLookup::Extent::kToLineFeed, &entry)
		&& entry.ValueEquals("yes");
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
		if (entry.ValueEquals(signature))
			count++;
	}
	return count;
}
