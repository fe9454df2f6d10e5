// The byte form of a BMessage.
//
// A flattened message travels between teams of one machine, so every number
// is in the machine's own byte order and nothing is aligned. It is:
//
//   header, 28 bytes
//     uint32  magic           'TMSG'
//     uint16  version         1
//     uint16  flags           none are defined: 0
//     uint32  size            bytes of the whole message, header included
//     uint32  what
//     int32   current         index of the current specifier, -1 for none
//     uint32  field count
//     uint32  specifier count
//   the fields, in the order their names were first added, each:
//     uint32  type code       any but B_ANY_TYPE
//     uint8   field flags     bit 0: every item has one fixed size; no other bit
//     uint8   name length     1 to 255
//     bytes   name            without NUL; no NUL inside; no name twice
//     uint32  item count      at least 1
//     fixed size:    uint32 item size (at least 1), then the items back to back
//     variable size: for each item, uint32 item size and the item's bytes
//   the specifiers, the first added first, each a whole flattened message
//
// Types of the kits have rules of their own: bool, int8 to int64, float,
// double, BPoint and BRect are of fixed size, each with its own item size
// (a bool is one byte, 0 or 1); a text (B_STRING_TYPE) and a message
// (B_MESSAGE_TYPE) are of variable size; a text ends with its only NUL; a
// message item is a whole flattened message of exactly the item's size.
// Every specifier has a text "property". Messages nest, as items and as
// specifiers, at most kMaxMessageNesting levels deep.
//
// The form holds what a copy holds: the code, the fields and the specifiers.
// Delivery state (the reply route, whether the message is a reply, where it
// came from) stays with the message object; the transport sets it anew on
// the message it reads.
//
// Reading is strict: anything else, bytes missing or left over included, is
// B_BAD_DATA. Every size and count is checked against the bytes that are
// left before anything is read or reserved, so malformed input can neither
// make the reader leave the buffer nor make it allocate much more than the
// input's own size. The form is canonical: bytes that read back flatten to
// the same bytes.
#include <Message.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "MessageField.h"

namespace {

const uint32 kMagic = 'TMSG';
const uint16 kVersion = 1;
const uint8 kFixedSizeFlag = 0x1;

const size_t kHeaderSize = 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4;
// The smallest field: type, flags, a name of one byte, count, and one item
// of no bytes with its size.
const size_t kMinFieldSize = 4 + 1 + 1 + 1 + 4 + 4;

// The names of one message's fields, to refuse a name that comes twice.
// Messages have few fields, so a short list does until it gets long.
class NameSet {
public:
	// False when the name is there already.
	bool Insert(std::string_view name)
	{
		if (fSet.empty()) {
			auto end = fList.begin() + fCount;
			if (std::find(fList.begin(), end, name) != end)
				return false;
			if (fCount < fList.size()) {
				fList[fCount++] = name;
				return true;
			}
			fSet.insert(fList.begin(), fList.end());
		}
		return fSet.insert(name).second;
	}

private:
	std::array<std::string_view, 16> fList;
	size_t fCount = 0;
	std::unordered_set<std::string_view> fSet;
};

// What a read message tells its parent.
struct Summary {
	int32 depth = 0;			// levels of messages nested in it
	bool hasProperty = false;	// it has a text "property"
};

}	// namespace


// #pragma mark - Reader


class BMessage::Reader {
public:
	Reader(const char* data, size_t size)
		:
		fData(data),
		fLeft(size)
	{
	}

	size_t Left() const { return fLeft; }

	// Reads one whole message nested at the given level into target, or
	// only checks it when target is NULL.
	status_t ReadMessage(int32 level, BMessage* target, Summary* summary);

private:
	// The next size bytes, or NULL when fewer are left.
	const char* Take(size_t size)
	{
		if (size > fLeft)
			return nullptr;
		const char* bytes = fData;
		fData += size;
		fLeft -= size;
		return bytes;
	}

	template<typename T>
	bool Read(T* value)
	{
		const char* bytes = Take(sizeof(T));
		if (bytes == nullptr)
			return false;
		memcpy(value, bytes, sizeof(T));
		return true;
	}

	status_t ReadField(int32 level, BMessage* target, NameSet& names,
		Summary* summary);
	status_t ReadFixedItems(type_code type, uint32 count, Field* field);
	status_t ReadVariableItems(type_code type, uint32 count, int32 level,
		Field* field, int32* depth);

	const char* fData;
	size_t fLeft;
};


status_t
BMessage::Reader::ReadMessage(int32 level, BMessage* target, Summary* summary)
{
	if (level > kits::kMaxMessageNesting)
		return B_BAD_DATA;

	uint32 magic, size, what, fieldCount, specifierCount;
	uint16 version, flags;
	int32 current;
	if (!Read(&magic) || !Read(&version) || !Read(&flags) || !Read(&size)
		|| !Read(&what) || !Read(&current) || !Read(&fieldCount)
		|| !Read(&specifierCount)) {
		return B_BAD_DATA;
	}
	if (magic != kMagic || version != kVersion || flags != 0
		|| size < kHeaderSize || size - kHeaderSize > fLeft) {
		return B_BAD_DATA;
	}

	// The rest of this message is read within its own bounds.
	Reader body(Take(size - kHeaderSize), size - kHeaderSize);
	if (fieldCount > body.Left() / kMinFieldSize
		|| specifierCount > body.Left() / kHeaderSize
		|| current < -1 || current >= (int64)specifierCount) {
		return B_BAD_DATA;
	}

	if (target != nullptr) {
		target->what = what;
		target->fFields.reserve(fieldCount);
		target->fSpecifiers.reserve(specifierCount);
	}

	NameSet names;
	for (uint32 i = 0; i < fieldCount; i++) {
		status_t status = body.ReadField(level, target, names, summary);
		if (status != B_OK)
			return status;
	}
	if (target != nullptr)
		target->RebuildFieldIndex();

	for (uint32 i = 0; i < specifierCount; i++) {
		BMessage* specifier = nullptr;
		if (target != nullptr)
			specifier = &target->fSpecifiers.emplace_back();
		Summary specifierSummary;
		status_t status = body.ReadMessage(level + 1, specifier,
			&specifierSummary);
		if (status != B_OK)
			return status;
		if (!specifierSummary.hasProperty)
			return B_BAD_DATA;
		summary->depth = std::max(summary->depth, specifierSummary.depth + 1);
	}

	if (body.Left() != 0)
		return B_BAD_DATA;
	if (target != nullptr)
		target->fCurrentSpecifier = current;
	return B_OK;
}


status_t
BMessage::Reader::ReadField(int32 level, BMessage* target, NameSet& names,
	Summary* summary)
{
	type_code type;
	uint8 flags, nameLength;
	if (!Read(&type) || !Read(&flags) || !Read(&nameLength))
		return B_BAD_DATA;
	const char* nameBytes = Take(nameLength);
	uint32 count;
	if (nameBytes == nullptr || !Read(&count))
		return B_BAD_DATA;

	std::string_view name(nameBytes, nameLength);
	bool fixedSize = (flags & kFixedSizeFlag) != 0;
	size_t typeSize = kits::fixed_item_size(type);
	if (nameLength == 0 || memchr(nameBytes, '\0', nameLength) != nullptr
		|| type == B_ANY_TYPE || (flags & ~kFixedSizeFlag) != 0
		|| (typeSize != 0 && !fixedSize)
		|| (kits::is_variable_size_type(type) && fixedSize)
		|| count == 0 || !names.Insert(name)) {
		return B_BAD_DATA;
	}

	Field* field = nullptr;
	if (target != nullptr) {
		// The item size of a fixed-size field is set once it has been read.
		field = &target->fFields.emplace_back(name, type, fixedSize, 1);
	}

	if (fixedSize)
		return ReadFixedItems(type, count, field);

	int32 depth = 0;
	status_t status = ReadVariableItems(type, count, level, field, &depth);
	if (status != B_OK)
		return status;
	if (type == B_MESSAGE_TYPE) {
		if (field != nullptr)
			field->depth = depth;
		summary->depth = std::max(summary->depth, depth);
	}
	if (type == B_STRING_TYPE && name == "property")
		summary->hasProperty = true;
	return B_OK;
}


status_t
BMessage::Reader::ReadFixedItems(type_code type, uint32 count, Field* field)
{
	uint32 itemSize;
	if (!Read(&itemSize) || itemSize == 0)
		return B_BAD_DATA;
	size_t typeSize = kits::fixed_item_size(type);
	if (typeSize != 0 && itemSize != typeSize)
		return B_BAD_DATA;
	if ((uint64)count * itemSize > fLeft)
		return B_BAD_DATA;
	size_t size = (size_t)count * itemSize;
	const char* items = Take(size);

	if (type == B_BOOL_TYPE) {
		for (size_t i = 0; i < size; i++) {
			if ((uint8)items[i] > 1)
				return B_BAD_DATA;
		}
	}
	if (field != nullptr) {
		field->itemSize = itemSize;
		if (size > kits::kMaxFieldBytes || !field->data.Append(items, size))
			return B_NO_MEMORY;
	}
	return B_OK;
}


status_t
BMessage::Reader::ReadVariableItems(type_code type, uint32 count, int32 level,
	Field* field, int32* depth)
{
	// Every item has at least its size in front of it.
	if (count > fLeft / sizeof(uint32))
		return B_BAD_DATA;
	if (field != nullptr && !field->ends.Reserve(count))
		return B_NO_MEMORY;

	for (uint32 i = 0; i < count; i++) {
		uint32 size;
		if (!Read(&size))
			return B_BAD_DATA;
		const char* item = Take(size);
		if (item == nullptr)
			return B_BAD_DATA;

		if (type == B_STRING_TYPE && !kits::is_text_item(item, size))
			return B_BAD_DATA;
		if (type == B_MESSAGE_TYPE) {
			Reader nested(item, size);
			Summary nestedSummary;
			status_t status = nested.ReadMessage(level + 1, nullptr,
				&nestedSummary);
			if (status != B_OK)
				return status;
			if (nested.Left() != 0)
				return B_BAD_DATA;
			*depth = std::max(*depth, nestedSummary.depth + 1);
		}
		if (field != nullptr && !field->Append(item, size))
			return B_NO_MEMORY;
	}
	return B_OK;
}


// #pragma mark - Writer


class BMessage::Writer {
public:
	Writer(char* buffer, size_t size)
		:
		fPosition(buffer),
		fEnd(buffer + size)
	{
	}

	bool IsFull() const { return fPosition == fEnd; }

	void WriteMessage(const BMessage& message);

private:
	void Put(const void* bytes, size_t size)
	{
		assert(size <= (size_t)(fEnd - fPosition));
		if (size > 0)
			memcpy(fPosition, bytes, size);
		fPosition += size;
	}

	template<typename T>
	void Put(T value)
	{
		Put(&value, sizeof(T));
	}

	void WriteField(const Field& field);

	char* fPosition;
	char* fEnd;
};


void
BMessage::Writer::WriteMessage(const BMessage& message)
{
	char* start = fPosition;
	Put(kMagic);
	Put(kVersion);
	Put((uint16)0);		// flags
	char* sizeAt = fPosition;
	Put((uint32)0);
	Put((uint32)message.what);
	Put((int32)message.fCurrentSpecifier);
	Put((uint32)message.fFields.size());
	Put((uint32)message.fSpecifiers.size());

	for (const Field& field : message.fFields)
		WriteField(field);
	for (const BMessage& specifier : message.fSpecifiers)
		WriteMessage(specifier);

	// The size is known once everything nested in it has been written.
	uint32 size = (uint32)(fPosition - start);
	memcpy(sizeAt, &size, sizeof(size));
}


void
BMessage::Writer::WriteField(const Field& field)
{
	int32 count = field.Count();
	Put((uint32)field.type);
	Put((uint8)(field.fixedSize ? kFixedSizeFlag : 0));
	Put((uint8)field.name.size());
	Put(field.name.data(), field.name.size());
	Put((uint32)count);
	if (field.fixedSize) {
		Put((uint32)field.itemSize);
		Put(field.data.Data(), field.data.Size());
		return;
	}
	for (int32 i = 0; i < count; i++) {
		size_t size;
		const char* item = field.ItemAt(i, &size);
		Put((uint32)size);
		Put(item, size);
	}
}


// #pragma mark - BMessage


ssize_t
BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 4 + 1 + 1 + field.name.size() + 4 + field.data.Size();
		size += field.fixedSize ? 4 : 4 * (size_t)field.Count();
	}
	for (const BMessage& specifier : fSpecifiers)
		size += (size_t)specifier.FlattenedSize();
	return (ssize_t)size;
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if ((uint64)needed > UINT32_MAX)
		return B_MESSAGE_TOO_BIG;
	if (size < needed)
		return B_BAD_VALUE;
	Writer writer(buffer, (size_t)needed);
	writer.WriteMessage(*this);
	assert(writer.IsFull());
	return B_OK;
}


status_t
BMessage::Flatten(std::string* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if ((uint64)needed > UINT32_MAX)
		return B_MESSAGE_TOO_BIG;
	buffer->resize((size_t)needed);
	return Flatten(buffer->data(), needed);
}


status_t
BMessage::Unflatten(const char* buffer, ssize_t size)
{
	MakeEmpty();
	if (size < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;

	Reader reader(buffer, (size_t)size);
	Summary summary;
	status_t status = reader.ReadMessage(0, this, &summary);
	if (status == B_OK && reader.Left() != 0)
		status = B_BAD_DATA;
	if (status != B_OK) {
		// Nothing of the bad bytes is kept, not even the code.
		MakeEmpty();
		what = 0;
	}
	return status;
}


status_t
BMessage::CheckFlattened(const char* data, size_t size, int32 level,
	int32* depth)
{
	Reader reader(data, size);
	Summary summary;
	status_t status = reader.ReadMessage(level, nullptr, &summary);
	if (status == B_OK && reader.Left() != 0)
		status = B_BAD_DATA;
	if (status == B_OK)
		*depth = summary.depth;
	return status;
}
