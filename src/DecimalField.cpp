#include "DecimalField.h"

#include <climits>

namespace {

// The white space of strtol in the C locale.
bool
IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace


int32
DecimalField::Read(const char* bytes, int32 length)
{
	int32 i = 0;
	while (i < length && IsSpace(bytes[i]))
		i++;
	bool negative = false;
	if (i < length && (bytes[i] == '+' || bytes[i] == '-')) {
		negative = bytes[i] == '-';
		i++;
	}
	// Beyond 2^31 every further digit saturates anyway, so the magnitude
	// stops growing there and cannot overflow.
	const int64 limit = (int64)INT32_MAX + 1;
	int64 magnitude = 0;
	for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; i++) {
		if (magnitude < limit)
			magnitude = magnitude * 10 + (bytes[i] - '0');
	}
	int64 value = negative ? -magnitude : magnitude;
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return (int32)value;
}


int32
DecimalField::Saturate(long value)
{
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return (int32)value;
}
