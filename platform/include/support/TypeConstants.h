// Type codes of the values a BMessage holds. The values are this platform's
// own four-character codes.
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

#include <SupportDefs.h>

enum {
	B_ANY_TYPE = 'ANY_',
	B_BOOL_TYPE = 'BOOL',
	B_INT8_TYPE = 'INT1',
	B_INT16_TYPE = 'INT2',
	B_INT32_TYPE = 'INT4',
	B_INT64_TYPE = 'INT8',
	B_FLOAT_TYPE = 'FLT4',
	B_DOUBLE_TYPE = 'FLT8',
	B_STRING_TYPE = 'STRG',
	B_POINT_TYPE = 'PONT',
	B_RECT_TYPE = 'RECT',
	B_MESSAGE_TYPE = 'MESG',
	B_MESSENGER_TYPE = 'MSNG',
	B_RAW_TYPE = 'RAW_',
	B_MIME_STRING_TYPE = 'MIMS',
};

#endif // _TYPE_CONSTANTS_H
