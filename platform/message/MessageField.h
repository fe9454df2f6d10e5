// platform/message: BMessage (the public Message.h) and what it is made of.
// Message.cpp holds the message itself (fields, specifiers, replies),
// MessageFlattening.cpp its byte form, MessagePrinting.cpp its text form;
// MessageField.h (this header) and SmallVector.h the storage of its fields.
// How a reply finds its sender is the reply route (private/ReplyRoute.h),
// which the app and the transport implement.
//
// One named field of a BMessage and the rules every field obeys, shared by
// the message's own code and its byte form.
//
// A field holds one or more items of one type. Items of a fixed-size field
// lie back to back in data, all of itemSize bytes. Items of a variable-size
// field (texts, nested messages, raw data added as such) also lie back to
// back, and ends tells where each one stops. Message items are kept in their
// flattened form.
#ifndef _KITS_MESSAGE_FIELD_H
#define _KITS_MESSAGE_FIELD_H

#include <Message.h>

#include <string>
#include <string_view>

#include "SmallVector.h"

namespace kits {

// The longest field name, in bytes.
const size_t kMaxFieldNameLength = 255;
// The most levels of messages nested in a message (as fields or specifiers).
const int32 kMaxMessageNesting = 16;
// The most bytes of items one field may hold (every offset fits an int32).
const size_t kMaxFieldBytes = 0x7fffffff;

// The size of every item of a type whose items have one fixed size, or 0.
size_t fixed_item_size(type_code type);
// True for the types whose items never have one fixed size (texts and
// messages).
bool is_variable_size_type(type_code type);
// True when name can name a field: not NULL, not empty, not too long.
bool is_valid_field_name(const char* name);
// True when bytes are a text: they end with their only NUL.
bool is_text_item(const char* bytes, size_t size);

}	// namespace kits

struct BMessage::Field {
	std::string name;
	type_code type = 0;
	bool fixedSize = true;
	uint32 itemSize = 0;			// fixed-size fields: the bytes of each item
	int32 depth = 0;				// message fields: deepest nesting of an item, plus one
	kits::SmallVector<char, 16> data;
	kits::SmallVector<uint32, 2> ends;	// variable-size fields only

	Field() = default;
	Field(std::string_view name, type_code type, bool fixedSize, uint32 itemSize);

	int32 Count() const
	{
		return fixedSize ? (int32)(data.Size() / itemSize) : (int32)ends.Size();
	}

	// The bytes of an item that exists, and their size.
	const char* ItemAt(int32 index, size_t* size) const;
	// False when memory ran out; the field is then unchanged.
	bool Append(const void* bytes, size_t size);
	bool Replace(int32 index, const void* bytes, size_t size);
};

#endif // _KITS_MESSAGE_FIELD_H
