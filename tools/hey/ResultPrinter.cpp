/*
 * Looks up the field's type and number of values once, then fetches and prints them by index.
 * PrintItem picks the Find call and the format by that type, and a value that cannot be fetched
 * prints no line.
 */
#include "ResultPrinter.h"

#include <cinttypes>

namespace {

void
PrintItem(const BMessage& reply, const char* field, type_code type,
	int32 index, FILE* out)
{
	switch (type) {
		case B_STRING_TYPE: {
			const char* text;
			if (reply.FindString(field, index, &text) == B_OK)
				fprintf(out, "%s\n", text);
			break;
		}
		case B_BOOL_TYPE: {
			bool value;
			if (reply.FindBool(field, index, &value) == B_OK)
				fprintf(out, "%s\n", value ? "true" : "false");
			break;
		}
		case B_INT8_TYPE: {
			int8 value;
			if (reply.FindInt8(field, index, &value) == B_OK)
				fprintf(out, "%d\n", (int)value);
			break;
		}
		case B_INT16_TYPE: {
			int16 value;
			if (reply.FindInt16(field, index, &value) == B_OK)
				fprintf(out, "%d\n", (int)value);
			break;
		}
		// The PRId macros supply the right conversion whatever basic type int32 and int64 are on
		// the platform.
		case B_INT32_TYPE: {
			int32 value;
			if (reply.FindInt32(field, index, &value) == B_OK)
				fprintf(out, "%" PRId32 "\n", value);
			break;
		}
		case B_INT64_TYPE: {
			int64 value;
			if (reply.FindInt64(field, index, &value) == B_OK)
				fprintf(out, "%" PRId64 "\n", value);
			break;
		}
		// %g keeps six significant digits and drops trailing zeros: 2.50 prints as 2.5, 1234567 as
		// 1.23457e+06.
		case B_FLOAT_TYPE: {
			float value;
			if (reply.FindFloat(field, index, &value) == B_OK)
				fprintf(out, "%g\n", value);
			break;
		}
		case B_DOUBLE_TYPE: {
			double value;
			if (reply.FindDouble(field, index, &value) == B_OK)
				fprintf(out, "%g\n", value);
			break;
		}
		case B_RECT_TYPE: {
			BRect rect;
			if (reply.FindRect(field, index, &rect) == B_OK) {
				fprintf(out, "%g,%g,%g,%g\n", rect.left, rect.top, rect.right,
					rect.bottom);
			}
			break;
		}
		case B_POINT_TYPE: {
			BPoint point;
			if (reply.FindPoint(field, index, &point) == B_OK)
				fprintf(out, "%g,%g\n", point.x, point.y);
			break;
		}
		default: {
			// Other types have no plain form; their size tells at least
			// that something is there.
			const void* data;
			ssize_t size;
			if (reply.FindData(field, type, index, &data, &size) == B_OK)
				fprintf(out, "(%zd bytes)\n", size);
			break;
		}
	}
}

}	// namespace


void
ResultPrinter::Print(const BMessage& reply, const char* field, FILE* out)
{
	type_code type;
	int32 count;
	// A reply without the field, such as one that carries only an error, prints nothing; the
	// caller has to tell that case by other means.
	if (reply.GetInfo(field, &type, &count) != B_OK)
		return;
	for (int32 i = 0; i < count; i++)
		PrintItem(reply, field, type, i, out);
}
