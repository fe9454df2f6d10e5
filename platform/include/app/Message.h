// BMessage: a code ("what"), named typed fields, a stack of scripting
// specifiers and, for a message whose sender waits, the route of its reply.
//
// Fields: each name (1 to 255 bytes) holds one or more items of one type;
// items are found by name and index, and names are listed in the order they
// were first added. Specifiers are messages of their own (what = the
// specifier kind, "property", and "index" or "name"), kept apart from the
// fields; the one added last is the current one and is resolved first.
// Every specifier has a text "property". Messages nest (as items and as
// specifiers) at most 16 levels deep.
//
// Replies: a message delivered from a sender that waits carries a route back
// to it. SendReply answers through it, once. A message that still owes its
// reply when it is deleted answers by itself with a message whose what is
// B_NO_REPLY, so no sender waits for ever on a handler that forgot to reply.
// Copies never carry the route: only the delivered message owes the reply.
// Copies hold the code, the fields and the specifiers (the current one
// included), never the delivery state.
//
// Flattening: Flatten and Unflatten use a byte form of this platform's own.
// Unflatten checks every length, count, type and the nesting depth against
// the buffer and answers B_BAD_DATA for anything malformed; it never reads
// outside the buffer and never crashes. The byte form holds what a copy
// holds.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <memory>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <OS.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

class BString;

namespace kits {
class ReplyRoute;
struct MessageAccess;
}

// Specifier kinds (a specifier message's what).
enum {
	B_NO_SPECIFIER = 0,
	B_DIRECT_SPECIFIER = 1,
	B_INDEX_SPECIFIER,
	B_REVERSE_INDEX_SPECIFIER,
	B_RANGE_SPECIFIER,
	B_REVERSE_RANGE_SPECIFIER,
	B_NAME_SPECIFIER,
	B_ID_SPECIFIER,
	B_SPECIFIERS_END = 128
};

class BMessage {
public:
	uint32 what;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);		// fields and specifiers, no reply route
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Fields.
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* value);
	status_t AddString(const char* name, const BString& value);
	status_t AddPoint(const char* name, BPoint value);
	status_t AddRect(const char* name, BRect value);
	status_t AddMessage(const char* name, const BMessage* value);
	// Bytes of any type code; every item of one name must have that type,
	// and every item of a fixed-size name the size of the first. Items of
	// the kits' own types must be what their type says (B_BAD_VALUE).
	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);

	// Each Find answers B_NAME_NOT_FOUND when there is no such name,
	// B_BAD_TYPE when the name holds another type and B_BAD_INDEX when the
	// index is past its items. The forms without an index read item 0.
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindDouble(const char* name, double* value) const;
	// The text stays owned by the message: it is valid until its field
	// changes or the message is emptied or given other content.
	status_t FindString(const char* name, int32 index, const char** value) const;
	status_t FindString(const char* name, const char** value) const;
	status_t FindString(const char* name, int32 index, BString* value) const;
	status_t FindString(const char* name, BString* value) const;
	status_t FindPoint(const char* name, int32 index, BPoint* value) const;
	status_t FindPoint(const char* name, BPoint* value) const;
	status_t FindRect(const char* name, int32 index, BRect* value) const;
	status_t FindRect(const char* name, BRect* value) const;
	status_t FindMessage(const char* name, int32 index, BMessage* value) const;
	status_t FindMessage(const char* name, BMessage* value) const;
	// type may be B_ANY_TYPE. The bytes stay owned by the message: texts and
	// other variable-size items as FindString's texts, fixed-size items
	// until the message changes.
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;

	// Replace item 0 (or the given item) of a name that exists.
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceString(const char* name, const char* value);
	status_t ReplaceRect(const char* name, BRect value);
	status_t ReplacePoint(const char* name, BPoint value);

	status_t RemoveName(const char* name);
	status_t MakeEmpty();		// drops fields and specifiers, keeps what
	bool IsEmpty() const;		// no fields and no specifiers

	// The type and number of items of a name.
	status_t GetInfo(const char* name, type_code* type, int32* count = NULL) const;
	// The index-th name (in the order the names were first added) among those
	// of the given type (B_ANY_TYPE: all); B_BAD_INDEX past the last.
	status_t GetInfo(type_code type, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	int32 CountNames(type_code type) const;
	bool HasName(const char* name) const;

	// Specifiers.
	status_t AddSpecifier(const char* property);					// direct
	status_t AddSpecifier(const char* property, int32 index);		// index
	status_t AddSpecifier(const char* property, const char* name);	// name
	// A copy of specifier, which must have a text "property" (B_BAD_VALUE).
	status_t AddSpecifier(const BMessage* specifier);
	// The current specifier: its place on the stack, a copy of it, its kind
	// and its property. B_BAD_SCRIPT_SYNTAX when none is left.
	status_t GetCurrentSpecifier(int32* index, BMessage* specifier = NULL,
		int32* what = NULL, const char** property = NULL) const;
	// Makes the one below the current specifier current (none, when the
	// bottom one was current). B_BAD_VALUE when none is current.
	status_t PopSpecifier();
	// True while a specifier is current.
	bool HasSpecifiers() const;
	// Every specifier, in the order added, popped ones included.
	int32 CountSpecifiers() const;
	status_t SpecifierAt(int32 index, BMessage* specifier) const;

	// Replies. SendReply answers B_BAD_REPLY when no reply is owed: the
	// message has no reply route, or it has replied already. A route used
	// up by a reply that could not be delivered is not used again.
	status_t SendReply(uint32 command);
	status_t SendReply(BMessage* reply);
	bool IsSourceWaiting() const;	// the sender waits and no reply has gone yet
	bool IsSourceRemote() const;	// it came from another team
	bool WasDelivered() const;
	bool IsReply() const;
	team_id SourceTeam() const;		// -1 unless it was delivered

	// Flattening.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(std::string* buffer) const;
	// Replaces the code, fields and specifiers; on failure the message is
	// left empty with what 0. The delivery state is not touched.
	status_t Unflatten(const char* buffer, ssize_t size);

	// Writes a readable form to standard output.
	void PrintToStream() const;
	// The same readable form as text (one line a field).
	std::string ToString() const;

private:
	friend struct kits::MessageAccess;
	struct Field;

	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	// Keeps the index of field names up to date after a field was added at
	// the end, or after the fields changed in any other way.
	void IndexAddedField();
	void RebuildFieldIndex();
	status_t AddItem(const char* name, type_code type, const void* data,
		size_t size, bool fixedSize);
	status_t FindItem(const char* name, type_code type, int32 index,
		const void** data, size_t* size) const;
	status_t ReplaceItem(const char* name, type_code type, const void* data,
		size_t size);
	void CopyContent(const BMessage& other);
	void DropReplyRoute();
	// Takes back the specifier just added, when it could not be completed.
	void PopSpecifierAdded();

	// The byte form (MessageFlattening.cpp).
	class Reader;
	class Writer;
	// The levels of messages nested in this one: 0 when it holds none.
	int32 NestingDepth() const;
	// Checks the flattened message in data, taken as nested at the given
	// level, without keeping it; gives its nesting depth.
	static status_t CheckFlattened(const char* data, size_t size, int32 level,
		int32* depth);

	std::vector<Field> fFields;
	// For a message of many fields, the place of each field by the hash of
	// its name (open addressing; a slot holds the field's position plus one,
	// 0 when it is free), so that finding a field costs the same however
	// many there are. Empty for a message of a few fields, which are
	// searched in order.
	std::vector<uint32> fFieldIndex;
	std::vector<BMessage> fSpecifiers;
	int32 fCurrentSpecifier = -1;		// index into fSpecifiers, -1 when none

	// Delivery state, set by the kits when a message is delivered.
	std::shared_ptr<kits::ReplyRoute> fReplyRoute;
	bool fReplySent = false;
	bool fWasDelivered = false;
	bool fIsReply = false;
	bool fIsSourceRemote = false;
	team_id fSourceTeam = -1;
};

#endif // _MESSAGE_H
