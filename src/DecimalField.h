// Numbers of the list file's size fields, read as strtol reads them in base
// 10 and kept as 32-bit signed integers: leading white space is skipped, one
// sign is taken, then decimal digits up to the first other byte. A field
// without digits reads as 0; a number beyond the 32-bit range gives the
// largest or smallest 32-bit value.
#ifndef DECIMAL_FIELD_H
#define DECIMAL_FIELD_H

#include <SupportDefs.h>

class DecimalField {
public:
	// Reads the length bytes at bytes, never a byte beyond them.
	static int32 Read(const char* bytes, int32 length);

	// A strtol result (64 bits on Linux) saturated to 32 bits.
	static int32 Saturate(long value);
};

#endif // DECIMAL_FIELD_H
