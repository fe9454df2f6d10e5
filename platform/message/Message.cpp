// BMessage: fields, specifiers and replies. The byte form is in
// MessageFlattening.cpp, the readable form in MessagePrinting.cpp.
#include <Message.h>

#include <String.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <string_view>

#include "MessageField.h"
#include "ReplyRoute.h"

// Keeps a message as a vector of named fields in the order their names were first added, with a
// stack of specifiers and the reply state beside it. The typed Add calls end in AddItem, the Find
// calls in FindItem and the Replace calls in ReplaceItem, and these three look the name up with
// FindField. FindField scans the vector or probes a hash index of positions, so code that adds or
// removes a field must keep that index in step. Nested messages are held as flattened bytes. A
// reply route answers once: through SendReply, or with B_NO_REPLY through DropReplyRoute.
static_assert(sizeof(BPoint) == 8 && sizeof(BRect) == 16,
	"points and rectangles are stored as their floats");


namespace {

// A message with fewer fields is searched in order: for a few names that is
// quicker than hashing, and it keeps no index.
const size_t kIndexedFieldCount = 16;


// Lookup, insertion and rebuild must share this one hash, or a name stored by one would not be
// found by another.
size_t
NameHash(std::string_view name)
{
	return std::hash<std::string_view>()(name);
}

}	// namespace


// #pragma mark - field rules


namespace kits {

// The 0 covers texts and messages as well as type codes not listed here. AddData takes it as "no
// size rule" and goes on to its other cases.
size_t
fixed_item_size(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE: return sizeof(bool);
		case B_INT8_TYPE: return sizeof(int8);
		case B_INT16_TYPE: return sizeof(int16);
		case B_INT32_TYPE: return sizeof(int32);
		case B_INT64_TYPE: return sizeof(int64);
		case B_FLOAT_TYPE: return sizeof(float);
		case B_DOUBLE_TYPE: return sizeof(double);
		case B_POINT_TYPE: return sizeof(BPoint);
		case B_RECT_TYPE: return sizeof(BRect);
		default: return 0;
	}
}


bool
is_variable_size_type(type_code type)
{
	return type == B_STRING_TYPE || type == B_MESSAGE_TYPE;
}


bool
is_valid_field_name(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	// Looks at 256 bytes at most, so an overlong name is refused without being read to its end:
	// 255 bytes pass, 256 do not. The flattened form keeps the length in one byte.
	return strnlen(name, kMaxFieldNameLength + 1) <= kMaxFieldNameLength;
}


bool
is_text_item(const char* bytes, size_t size)
{
	// memchr gives the first NUL, which has to be the last byte: "ab" with its NUL has size 3 and
	// the NUL at 2, which passes; "a", NUL, "b", NUL has size 4 and the first NUL at 1, which
	// fails. Testing the size first keeps size - 1 from wrapping.
	return size > 0 && memchr(bytes, '\0', size) == bytes + size - 1;
}

}	// namespace kits


// #pragma mark - Field


BMessage::Field::Field(std::string_view name, type_code type, bool fixedSize,
		uint32 itemSize)
	:
	name(name),
	type(type),
	fixedSize(fixedSize),
	itemSize(fixedSize ? itemSize : 0)
{
	// Callers keep the pointer that FindString and FindData give for texts
	// and other variable-size items, so those must not move with the field.
	if (!fixedSize)
		data.KeepOnHeap();
}


const char*
BMessage::Field::ItemAt(int32 index, size_t* size) const
{
	// The range is the caller's duty: FindItem checks it, and ReplaceItem passes 0, an item that a
	// field made by AddItem has.
	assert(index >= 0 && index < Count());
	if (fixedSize) {
		*size = itemSize;
		return data.Data() + (size_t)index * itemSize;
	}
	// An item starts where the one before it ends. With ends of 3 and 7, item 0 is bytes 0 to 2
	// and item 1 starts at 3 with size 4.
	uint32 start = index > 0 ? ends[index - 1] : 0;
	*size = ends[index] - start;
	return data.Data() + start;
}


bool
BMessage::Field::Append(const void* bytes, size_t size)
{
	assert(!fixedSize || size == itemSize);
	// Subtracting from the limit cannot wrap, as data never grows past it. AddItem makes the same
	// test beforehand and answers B_MESSAGE_TOO_BIG, so a false it gets from here stands for
	// memory.
	if (size > kits::kMaxFieldBytes - data.Size())
		return false;
	if (fixedSize)
		return data.Append((const char*)bytes, size);

	uint32 end = (uint32)(data.Size() + size);
	// Room for the new end is made before the bytes go in. If either step fails, data and ends
	// still agree, and the end added last relies on this room.
	if (!ends.Reserve(ends.Size() + 1))
		return false;
	if (!data.Append((const char*)bytes, size))
		return false;
	ends.Append(&end, 1);
	return true;
}


bool
BMessage::Field::Replace(int32 index, const void* bytes, size_t size)
{
	size_t oldSize;
	const char* old = ItemAt(index, &oldSize);
	size_t offset = old - data.Data();
	// An item of fixed size is overwritten where it lies, so nothing moves and this path has no
	// way to fail.
	if (fixedSize) {
		assert(size == itemSize);
		memcpy(data.Data() + offset, bytes, size);
		return true;
	}
	// Only growth can pass the limit, and asking for size > oldSize first keeps the unsigned
	// difference from wrapping.
	if (size > oldSize && size - oldSize > kits::kMaxFieldBytes - data.Size())
		return false;
	if (!data.Replace(offset, oldSize, (const char*)bytes, size))
		return false;
	// This item's end and those after it shift by the change in size. With ends of 3 and 7,
	// putting 5 bytes in place of item 0 gives 5 and 9. Subtracting oldSize first cannot go below
	// zero, since each of these ends is at least oldSize.
	for (size_t i = index; i < ends.Size(); i++)
		ends[i] = (uint32)(ends[i] - oldSize + size);
	return true;
}


// #pragma mark - construction


BMessage::BMessage()
	:
	what(0)
{
}


BMessage::BMessage(uint32 what)
	:
	what(what)
{
}


// The copy gets the code, fields and specifiers but no reply route, so the duty to answer the
// sender stays with the original.
BMessage::BMessage(const BMessage& other)
	:
	what(other.what)
{
	CopyContent(other);
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	// The delivery state belongs to this object and stays: a message that
	// owes a reply still owes it after being given other content.
	if (this != &other) {
		// Read before the content is replaced: when other is one of this message's own specifiers,
		// CopyContent destroys it.
		uint32 code = other.what;
		CopyContent(other);
		what = code;
	}
	return *this;
}


BMessage::~BMessage()
{
	// A sender that still waits for an answer gets B_NO_REPLY here, so destroying an unanswered
	// message does not leave it waiting.
	DropReplyRoute();
}


void
BMessage::CopyContent(const BMessage& other)
{
	// other may live inside this message (one of its specifiers, as when a
	// handler asks for the current specifier into the message itself), so
	// everything is copied before anything of this message is replaced.
	std::vector<Field> fields(other.fFields);
	// The index holds positions, not pointers, so it fits the copied fields as it is.
	std::vector<uint32> index(other.fFieldIndex);
	std::vector<BMessage> specifiers(other.fSpecifiers);
	// Also read early, because moving the new list into fSpecifiers may destroy other.
	int32 current = other.fCurrentSpecifier;
	fFields = std::move(fields);
	fFieldIndex = std::move(index);
	fSpecifiers = std::move(specifiers);
	fCurrentSpecifier = current;
}


// #pragma mark - adding fields


BMessage::Field*
BMessage::FindField(const char* name)
{
	// An empty index goes with fewer than kIndexedFieldCount fields. The name must not be NULL
	// here; the callers refuse that first.
	if (fFieldIndex.empty()) {
		for (Field& field : fFields) {
			if (field.name == name)
				return &field;
		}
		return nullptr;
	}

	std::string_view wanted(name);
	// The index size is a power of two, so the mask does the work of a modulo. A slot holds a
	// position plus one and 0 marks a free slot. The search steps on from the hashed slot until it
	// meets the name or a free slot, and there is one to meet because the index is never more than
	// half full.
	size_t mask = fFieldIndex.size() - 1;
	for (size_t slot = NameHash(wanted) & mask; fFieldIndex[slot] != 0;
			slot = (slot + 1) & mask) {
		Field& field = fFields[fFieldIndex[slot] - 1];
		if (field.name == wanted)
			return &field;
	}
	return nullptr;
}


const BMessage::Field*
BMessage::FindField(const char* name) const
{
	// Casting const away is sound because the search changes nothing.
	return const_cast<BMessage*>(this)->FindField(name);
}


// Call this after the field has been put at the end of fFields, since both the fill test and the
// stored position count it.
void
BMessage::IndexAddedField()
{
	// With 64 slots, 32 fields still fit. The 33rd gives 66 > 64 and brings a rebuild, which
	// doubles 64 until it reaches at least 33 * 4 = 132 and so takes 256 slots.
	if (fFieldIndex.empty() || fFields.size() * 2 > fFieldIndex.size()) {
		// Too full for a quick search, or not made yet.
		RebuildFieldIndex();
		return;
	}
	size_t mask = fFieldIndex.size() - 1;
	size_t slot = NameHash(fFields.back().name) & mask;
	while (fFieldIndex[slot] != 0)
		slot = (slot + 1) & mask;
	// The number of fields is the last one's position plus one, just the form that FindField
	// reads.
	fFieldIndex[slot] = (uint32)fFields.size();
}


void
BMessage::RebuildFieldIndex()
{
	// clear() keeps the memory, for a message that is filled again.
	fFieldIndex.clear();
	// Leaves the index empty, which sends FindField back to the plain scan, for instance when
	// RemoveName goes from 16 fields to 15.
	if (fFields.size() < kIndexedFieldCount)
		return;
	// At most a quarter full after a rebuild, half before the next one.
	size_t size = 64;
	while (size < fFields.size() * 4)
		size *= 2;
	fFieldIndex.assign(size, 0);
	size_t mask = size - 1;
	// Names are not compared here, as no two fields share one: AddItem extends a field it finds,
	// and reading a flattened message refuses a repeated name.
	for (size_t position = 0; position < fFields.size(); position++) {
		size_t slot = NameHash(fFields[position].name) & mask;
		while (fFieldIndex[slot] != 0)
			slot = (slot + 1) & mask;
		fFieldIndex[slot] = (uint32)position + 1;
	}
}


// Adds one item, either to the end of the field that has this name or as the first item of a new
// field. On an error the message keeps the fields and items it had.
status_t
BMessage::AddItem(const char* name, type_code type, const void* data,
	size_t size, bool fixedSize)
{
	if (!kits::is_valid_field_name(name) || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	// B_ANY_TYPE is the wildcard of the Find and GetInfo calls, so no field may carry it as its
	// own type.
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;
	// Tested before the size is narrowed to uint32 for a new field.
	if (size > kits::kMaxFieldBytes)
		return B_MESSAGE_TOO_BIG;

	if (Field* field = FindField(name)) {
		if (field->type != type)
			return B_BAD_TYPE;
		// For a field that exists, its own fixedSize decides and the argument is ignored. A field
		// begun with fixed items of 4 bytes goes on taking only 4 bytes.
		if (field->fixedSize && size != field->itemSize)
			return B_BAD_VALUE;
		if (size > kits::kMaxFieldBytes - field->data.Size())
			return B_MESSAGE_TOO_BIG;
		return field->Append(data, size) ? B_OK : B_NO_MEMORY;
	}

	// Field::Count divides by the item size, so a fixed size of 0 must never get into a field.
	if (fixedSize && size == 0)
		return B_BAD_VALUE;
	fFields.emplace_back(name, type, fixedSize, (uint32)size);
	// A field without items must not stay: the flattened form demands at least one. It is taken
	// out before the index hears of it, so no slot can point at it.
	if (!fFields.back().Append(data, size)) {
		fFields.pop_back();
		return B_NO_MEMORY;
	}
	// The 16th field brings the index into being; from then on each new field is entered.
	if (!fFieldIndex.empty() || fFields.size() >= kIndexedFieldCount)
		IndexAddedField();
	return B_OK;
}


status_t
BMessage::AddBool(const char* name, bool value)
{
	// Stored as a byte of 0 or 1, the only two values that AddData and the reader of flattened
	// messages accept for a bool.
	uint8 byte = value ? 1 : 0;
	return AddItem(name, B_BOOL_TYPE, &byte, sizeof(byte), true);
}


status_t
BMessage::AddInt8(const char* name, int8 value)
{
	return AddItem(name, B_INT8_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddInt16(const char* name, int16 value)
{
	return AddItem(name, B_INT16_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddInt32(const char* name, int32 value)
{
	return AddItem(name, B_INT32_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddInt64(const char* name, int64 value)
{
	return AddItem(name, B_INT64_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddFloat(const char* name, float value)
{
	return AddItem(name, B_FLOAT_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddDouble(const char* name, double value)
{
	return AddItem(name, B_DOUBLE_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The NUL is stored with the text ("abc" takes 4 bytes), which lets FindString hand out the
	// stored bytes directly.
	return AddItem(name, B_STRING_TYPE, value, strlen(value) + 1, false);
}


status_t
BMessage::AddString(const char* name, const BString& value)
{
	return AddItem(name, B_STRING_TYPE, value.String(),
		(size_t)value.Length() + 1, false);
}


status_t
BMessage::AddPoint(const char* name, BPoint value)
{
	return AddItem(name, B_POINT_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddRect(const char* name, BRect value)
{
	return AddItem(name, B_RECT_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::AddMessage(const char* name, const BMessage* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// A message with none nested in it has depth 0 and counts as 1 once it is an item. A value of
	// depth 15 is the deepest that still fits the limit of 16.
	int32 depth = value->NestingDepth() + 1;
	if (depth > kits::kMaxMessageNesting)
		return B_BAD_VALUE;

	// The bytes are complete before this message is touched, so a message can be added to itself.
	std::string flat;
	status_t status = value->Flatten(&flat);
	if (status != B_OK)
		return status;
	status = AddItem(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
	if (status == B_OK) {
		Field* field = FindField(name);
		// The field's depth is that of its deepest item, so a flatter item added later must not
		// lower it.
		field->depth = std::max(field->depth, depth);
	}
	return status;
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	// count only tells how many items are to come; the items are added one
	// at a time, so nothing is reserved for it.
	if (numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	size_t size = (size_t)numBytes;
	const char* bytes = (const char*)data;

	// Items of the platform's own types must be what their type says, so
	// that every message that can be built can also be read back.
	if (size_t fixedSize = kits::fixed_item_size(type)) {
		if (size != fixedSize)
			return B_BAD_VALUE;
		// The size test above has made sure that there is a byte to look at.
		if (type == B_BOOL_TYPE && (uint8)bytes[0] > 1)
			return B_BAD_VALUE;
		return AddItem(name, type, data, size, true);
	}
	if (type == B_STRING_TYPE) {
		if (!kits::is_text_item(bytes, size))
			return B_BAD_VALUE;
		return AddItem(name, type, data, size, false);
	}
	if (type == B_MESSAGE_TYPE) {
		int32 depth;
		// The check starts at level 1 because the bytes will lie one level inside this message. It
		// reports the depth nested within them, so the field records one more, as AddMessage does.
		if (CheckFlattened(bytes, size, 1, &depth) != B_OK)
			return B_BAD_VALUE;
		status_t status = AddItem(name, type, data, size, false);
		if (status == B_OK) {
			Field* field = FindField(name);
			field->depth = std::max(field->depth, depth + 1);
		}
		return status;
	}
	// For other types the caller says whether the size is fixed, and that counts only when this
	// item starts the field.
	return AddItem(name, type, data, size, isFixedSize);
}


// #pragma mark - finding fields


status_t
BMessage::FindItem(const char* name, type_code type, int32 index,
	const void** data, size_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// B_ANY_TYPE accepts a field of whatever type. On an error data and size are left unset, so
	// callers must look at the status first.
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	// What is handed out next points into the field's own storage and is no copy, so it must not
	// be used once the item is replaced or removed.
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	*data = field->ItemAt(index, size);
	return B_OK;
}


namespace {

// Copies out an item of a fixed-size type into value.
template<typename T>
status_t
find_value(const BMessage& message, const char* name, type_code type,
	int32 index, T* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status == B_OK) {
		// Holds because items of these types are checked for size on their way in, by AddData and
		// by the reader of flattened messages.
		assert(size == sizeof(T));
		// memcpy needs no alignment of the stored bytes, which a cast to T* would.
		memcpy((void*)value, data, sizeof(T));
	}
	return status;
}

}	// namespace


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// Fetched as a byte and then compared, so value is written only on success and only with a
	// proper bool.
	uint8 byte;
	status_t status = find_value(*this, name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


status_t
BMessage::FindBool(const char* name, bool* value) const
{
	// The forms without an index read the first item, here and in the other Find calls.
	return FindBool(name, 0, value);
}


status_t
BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return find_value(*this, name, B_INT8_TYPE, index, value);
}


status_t
BMessage::FindInt8(const char* name, int8* value) const
{
	return FindInt8(name, 0, value);
}


status_t
BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return find_value(*this, name, B_INT16_TYPE, index, value);
}


status_t
BMessage::FindInt16(const char* name, int16* value) const
{
	return FindInt16(name, 0, value);
}


status_t
BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return find_value(*this, name, B_INT32_TYPE, index, value);
}


status_t
BMessage::FindInt32(const char* name, int32* value) const
{
	return FindInt32(name, 0, value);
}


status_t
BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return find_value(*this, name, B_INT64_TYPE, index, value);
}


status_t
BMessage::FindInt64(const char* name, int64* value) const
{
	return FindInt64(name, 0, value);
}


status_t
BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return find_value(*this, name, B_FLOAT_TYPE, index, value);
}


status_t
BMessage::FindFloat(const char* name, float* value) const
{
	return FindFloat(name, 0, value);
}


status_t
BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return find_value(*this, name, B_DOUBLE_TYPE, index, value);
}


status_t
BMessage::FindDouble(const char* name, double* value) const
{
	return FindDouble(name, 0, value);
}


// The text given out belongs to the message. To keep it longer than the item lives, use the form
// that fills a BString.
status_t
BMessage::FindString(const char* name, int32 index, const char** value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_STRING_TYPE, index, &data, &size);
	if (status == B_OK)
		*value = (const char*)data;
	return status;
}


status_t
BMessage::FindString(const char* name, const char** value) const
{
	return FindString(name, 0, value);
}


status_t
BMessage::FindString(const char* name, int32 index, BString* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK)
		value->SetTo(text);
	return status;
}


status_t
BMessage::FindString(const char* name, BString* value) const
{
	return FindString(name, 0, value);
}


status_t
BMessage::FindPoint(const char* name, int32 index, BPoint* value) const
{
	return find_value(*this, name, B_POINT_TYPE, index, value);
}


status_t
BMessage::FindPoint(const char* name, BPoint* value) const
{
	return FindPoint(name, 0, value);
}


status_t
BMessage::FindRect(const char* name, int32 index, BRect* value) const
{
	return find_value(*this, name, B_RECT_TYPE, index, value);
}


status_t
BMessage::FindRect(const char* name, BRect* value) const
{
	return FindRect(name, 0, value);
}


status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
	// Up to here value is untouched. Once Unflatten runs, its old content is gone, and bytes that
	// cannot be read leave it empty.
	if (status != B_OK)
		return status;

	if (value == this) {
		// Unflatten empties its target first, and the bytes live in it.
		std::string bytes((const char*)data, size);
		return value->Unflatten(bytes.data(), (ssize_t)bytes.size());
	}
	return value->Unflatten((const char*)data, (ssize_t)size);
}


status_t
BMessage::FindMessage(const char* name, BMessage* value) const
{
	return FindMessage(name, 0, value);
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	size_t size;
	status_t status = FindItem(name, type, index, data, &size);
	// numBytes may be NULL for a caller that knows the size already.
	if (status == B_OK && numBytes != nullptr)
		*numBytes = (ssize_t)size;
	return status;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


// #pragma mark - replacing and removing


status_t
BMessage::ReplaceItem(const char* name, type_code type, const void* data,
	size_t size)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	// Replacing never creates a field; a name that is not there has to be added.
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (field->fixedSize && size != field->itemSize)
		return B_BAD_VALUE;
	// Only the first item is replaced. Further items under the same name stay as they are.
	return field->Replace(0, data, size) ? B_OK : B_NO_MEMORY;
}


status_t
BMessage::ReplaceBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceItem(name, B_BOOL_TYPE, &byte, sizeof(byte));
}


status_t
BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceItem(name, B_INT32_TYPE, &value, sizeof(value));
}


status_t
BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceItem(name, B_INT64_TYPE, &value, sizeof(value));
}


status_t
BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceItem(name, B_FLOAT_TYPE, &value, sizeof(value));
}


status_t
BMessage::ReplaceString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	return ReplaceItem(name, B_STRING_TYPE, value, strlen(value) + 1);
}


status_t
BMessage::ReplaceRect(const char* name, BRect value)
{
	return ReplaceItem(name, B_RECT_TYPE, &value, sizeof(value));
}


status_t
BMessage::ReplacePoint(const char* name, BPoint value)
{
	return ReplaceItem(name, B_POINT_TYPE, &value, sizeof(value));
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Removes the name with every item it has. The pointer's distance from the start of the vector
	// is the field's position. The fields behind it are moved, so pointers to their fixed-size
	// items should not be kept across this call.
	fFields.erase(fFields.begin() + (field - fFields.data()));
	// The fields after it have moved up one place.
	if (!fFieldIndex.empty())
		RebuildFieldIndex();
	return B_OK;
}


status_t
BMessage::MakeEmpty()
{
	// clear() keeps the vectors' memory, so a request that is emptied and
	// filled again on every poll allocates nothing for its lists.
	fFields.clear();
	// The index must go together with the fields, or its positions would lead to fields that no
	// longer exist. The code and the delivery state are not touched.
	fFieldIndex.clear();
	fSpecifiers.clear();
	fCurrentSpecifier = -1;
	return B_OK;
}


bool
BMessage::IsEmpty() const
{
	// The code does not count, and specifiers that PopSpecifier has passed still do.
	return fFields.empty() && fSpecifiers.empty();
}


// #pragma mark - field information


status_t
BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = field->Count();
	return B_OK;
}


status_t
BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	if (type == B_ANY_TYPE) {
		// Fields by their place alone: a receiver that goes through all of
		// them by index spends the same on each.
		if ((size_t)index >= fFields.size())
			return B_BAD_INDEX;
		const Field& field = fFields[index];
		// The name points into the field, so it is good only until the fields change.
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = field.Count();
		return B_OK;
	}
	for (const Field& field : fFields) {
		if (field.type != type)
			continue;
		// The index counts only fields of the wanted type. With int32, text and int32 fields,
		// asking for int32 at 1 uses up the 1 on the first field, skips the text and stops at the
		// third.
		if (index-- > 0)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = field.Count();
		return B_OK;
	}
	return B_BAD_INDEX;
}


// Gives the number of indexes, from 0 up, that GetInfo accepts for the same type.
int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return (int32)fFields.size();
	return (int32)std::count_if(fFields.begin(), fFields.end(),
		[type](const Field& field) { return field.type == type; });
}


bool
BMessage::HasName(const char* name) const
{
	return name != nullptr && FindField(name) != nullptr;
}


int32
BMessage::NestingDepth() const
{
	int32 depth = 0;
	// Fields recorded their depth when the items came in, so no flattened bytes are read again.
	// Specifiers are live messages and are asked in turn, each counting one level more than its
	// own depth.
	for (const Field& field : fFields)
		depth = std::max(depth, field.depth);
	for (const BMessage& specifier : fSpecifiers)
		depth = std::max(depth, specifier.NestingDepth() + 1);
	return depth;
}


// #pragma mark - specifiers


namespace {

// Makes room for a typical request's specifiers at once, so that the stack
// does not copy its messages while it grows to two or three.
void
make_room_for_specifiers(std::vector<BMessage>& specifiers)
{
	// True only before the first specifier, since MakeEmpty keeps the memory it has.
	if (specifiers.capacity() == 0)
		specifiers.reserve(4);
}

}	// namespace


status_t
BMessage::AddSpecifier(const char* property)
{
	if (property == nullptr || property[0] == '\0')
		return B_BAD_VALUE;
	make_room_for_specifiers(fSpecifiers);
	BMessage& specifier = fSpecifiers.emplace_back(B_DIRECT_SPECIFIER);
	status_t status = specifier.AddString("property", property);
	if (status != B_OK) {
		// fCurrentSpecifier has not moved yet, so taking the new entry off is enough to undo the
		// call.
		fSpecifiers.pop_back();
		return status;
	}
	// The newest specifier becomes the current one, and PopSpecifier then walks towards the first.
	fCurrentSpecifier = (int32)fSpecifiers.size() - 1;
	return B_OK;
}


status_t
BMessage::AddSpecifier(const char* property, int32 index)
{
	status_t status = AddSpecifier(property);
	if (status != B_OK)
		return status;
	// The plain form has already stored the property and made this entry current; what follows
	// turns it into an index specifier.
	BMessage& specifier = fSpecifiers.back();
	specifier.what = B_INDEX_SPECIFIER;
	status = specifier.AddInt32("index", index);
	// The entry is already current by now, so undoing it must set the current index back too.
	if (status != B_OK)
		PopSpecifierAdded();
	return status;
}


status_t
BMessage::AddSpecifier(const char* property, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	status_t status = AddSpecifier(property);
	if (status != B_OK)
		return status;
	BMessage& specifier = fSpecifiers.back();
	specifier.what = B_NAME_SPECIFIER;
	status = specifier.AddString("name", name);
	if (status != B_OK)
		PopSpecifierAdded();
	return status;
}


status_t
BMessage::AddSpecifier(const BMessage* specifier)
{
	if (specifier == nullptr)
		return B_BAD_VALUE;
	// Every specifier names its property, so the handlers that resolve them
	// can rely on GetCurrentSpecifier giving one.
	const char* property;
	if (specifier->FindString("property", &property) != B_OK)
		return B_BAD_VALUE;
	if (specifier->NestingDepth() + 1 > kits::kMaxMessageNesting)
		return B_BAD_VALUE;

	// The list must not change while the message that owns it is being copied into it, so a copy
	// is added instead. The second call gets a different address and goes no deeper.
	if (specifier == this) {
		BMessage copy(*this);
		return AddSpecifier(&copy);
	}
	// If specifier is an entry of this very list, the list has memory already and nothing is
	// reserved, so the pointer stays good; push_back itself copes with a source inside the vector.
	make_room_for_specifiers(fSpecifiers);
	fSpecifiers.push_back(*specifier);
	fCurrentSpecifier = (int32)fSpecifiers.size() - 1;
	return B_OK;
}


void
BMessage::PopSpecifierAdded()
{
	fSpecifiers.pop_back();
	// With no entry left this gives -1, the value for no current specifier.
	fCurrentSpecifier = (int32)fSpecifiers.size() - 1;
}


status_t
BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what,
	const char** property) const
{
	// Either none was added or PopSpecifier has gone past the first one.
	if (fCurrentSpecifier < 0)
		return B_BAD_SCRIPT_SYNTAX;
	const BMessage& current = fSpecifiers[fCurrentSpecifier];
	if (index != nullptr)
		*index = fCurrentSpecifier;
	if (specifier != nullptr)
		*specifier = current;
	if (what != nullptr)
		*what = (int32)current.what;
	if (property != nullptr && current.FindString("property", property) != B_OK)
		*property = nullptr;
	return B_OK;
}


status_t
BMessage::PopSpecifier()
{
	if (fCurrentSpecifier < 0)
		return B_BAD_VALUE;
	// Only the mark moves. With two specifiers it goes 1, 0, -1, while CountSpecifiers,
	// SpecifierAt and copies of the message still see both.
	fCurrentSpecifier--;
	return B_OK;
}


bool
BMessage::HasSpecifiers() const
{
	// Asks about specifiers still to be resolved, so this can be false while CountSpecifiers is
	// above 0.
	return fCurrentSpecifier >= 0;
}


int32
BMessage::CountSpecifiers() const
{
	return (int32)fSpecifiers.size();
}


status_t
BMessage::SpecifierAt(int32 index, BMessage* specifier) const
{
	if (specifier == nullptr)
		return B_BAD_VALUE;
	if (index < 0 || index >= (int32)fSpecifiers.size())
		return B_BAD_INDEX;
	*specifier = fSpecifiers[index];
	return B_OK;
}


// #pragma mark - replies


status_t
BMessage::SendReply(uint32 command)
{
	BMessage reply(command);
	return SendReply(&reply);
}


status_t
BMessage::SendReply(BMessage* reply)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	// A message that came without a route, or has been answered, cannot reply.
	if (fReplyRoute == nullptr || fReplySent)
		return B_BAD_REPLY;
	// The route is used up whatever Deliver answers: a sender that has gone
	// cannot be answered a second time either.
	fReplySent = true;
	// The message gives up the route here, and the local pointer keeps it alive while Deliver
	// runs.
	std::shared_ptr<kits::ReplyRoute> route = std::move(fReplyRoute);
	return route->Deliver(*reply);
}


bool
BMessage::IsSourceWaiting() const
{
	return fReplyRoute != nullptr && !fReplySent && fReplyRoute->SenderWaits();
}


bool
BMessage::IsSourceRemote() const
{
	return fWasDelivered && fIsSourceRemote;
}


bool
BMessage::WasDelivered() const
{
	return fWasDelivered;
}


bool
BMessage::IsReply() const
{
	return fIsReply;
}


team_id
BMessage::SourceTeam() const
{
	// Without a delivery there is no source team, and -1 says so.
	return fWasDelivered ? fSourceTeam : -1;
}


void
BMessage::DropReplyRoute()
{
	// Taking the route out first means that a second call finds nothing to do.
	std::shared_ptr<kits::ReplyRoute> route = std::move(fReplyRoute);
	// B_NO_REPLY goes out only if no answer was sent and the sender waits for one; otherwise the
	// route is just let go.
	if (route != nullptr && !fReplySent && route->SenderWaits()) {
		fReplySent = true;
		// This message has no route of its own, so its destructor does not send anything in turn.
		BMessage noReply((uint32)B_NO_REPLY);
		route->Deliver(noReply);
	}
}


// #pragma mark - MessageAccess


namespace kits {

void
MessageAccess::SetDelivered(BMessage& message,
	std::shared_ptr<ReplyRoute> route, team_id sourceTeam, bool remote)
{
	// Without a new route, a route the message already has stays in force, while the source
	// details below are still overwritten.
	if (route != nullptr) {
		// One message answers one sender: an obligation it still had is
		// met with B_NO_REPLY before the new one is taken on.
		message.DropReplyRoute();
		message.fReplyRoute = std::move(route);
		message.fReplySent = false;
	}
	message.fWasDelivered = true;
	message.fSourceTeam = sourceTeam;
	message.fIsSourceRemote = remote;
}


void
MessageAccess::SetIsReply(BMessage& message, bool isReply)
{
	message.fIsReply = isReply;
}


void
MessageAccess::MoveReplyRoute(BMessage& from, BMessage& to)
{
	// Moving onto itself would first answer the sender with B_NO_REPLY and lose the route.
	if (&from == &to)
		return;
	// The target's own waiting sender is answered before its route is replaced.
	to.DropReplyRoute();
	// From here on only the target can answer. The source message keeps its delivery details, but
	// SendReply on it gives B_BAD_REPLY.
	to.fReplyRoute = std::move(from.fReplyRoute);
	to.fReplySent = from.fReplySent;
	to.fWasDelivered = from.fWasDelivered;
	to.fSourceTeam = from.fSourceTeam;
	to.fIsSourceRemote = from.fIsSourceRemote;
	from.fReplyRoute.reset();
}


bool
MessageAccess::HasReplyRoute(const BMessage& message)
{
	return message.fReplyRoute != nullptr;
}


bool
MessageAccess::RepliesBy(const BMessage& message, const ReplyRoute* route)
{
	// The NULL test keeps a message without a route from matching a NULL route.
	return route != nullptr && message.fReplyRoute.get() == route;
}

}	// namespace kits
