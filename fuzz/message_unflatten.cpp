// Reads arbitrary bytes as a flattened message. Bytes that are refused leave
// the message empty; bytes that are read must flatten back to exactly
// themselves (the form is canonical), read again, and print.
#include <Message.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void
check(bool condition, const char* what)
{
	if (!condition) {
		fprintf(stderr, "message_unflatten: %s\n", what);
		abort();
	}
}


// Reads every item through the typed Find calls, as a handler would.
void
read_every_item(const BMessage& message)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		check(count > 0, "a field without items");
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			check(message.FindData(name, type, j, &data, &size) == B_OK,
				"an item that GetInfo counts cannot be found");
			if (type == B_STRING_TYPE) {
				const char* text;
				check(message.FindString(name, j, &text) == B_OK, "FindString");
			} else if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				check(message.FindMessage(name, j, &nested) == B_OK, "FindMessage");
			}
		}
	}
	int32 index;
	const char* property;
	if (message.GetCurrentSpecifier(&index, nullptr, nullptr, &property) == B_OK)
		check(property != nullptr, "a current specifier without property");
}

}	// namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = (const char*)data;
	BMessage message;
	if (message.Unflatten(bytes, (ssize_t)size) != B_OK) {
		check(message.IsEmpty() && message.what == 0,
			"refused bytes left something in the message");
		return 0;
	}

	std::string flat;
	check(message.Flatten(&flat) == B_OK, "Flatten failed after Unflatten");
	check(flat.size() == (size_t)message.FlattenedSize(), "FlattenedSize is off");
	check(flat == std::string(bytes, size), "the bytes read do not flatten to themselves");

	BMessage copy(message);
	std::string copied;
	check(copy.Flatten(&copied) == B_OK && copied == flat, "a copy flattens differently");

	BMessage again;
	check(again.Unflatten(flat.data(), (ssize_t)flat.size()) == B_OK,
		"Unflatten refused what Flatten wrote");
	std::string second;
	check(again.Flatten(&second) == B_OK && second == flat,
		"a second round trip changed the bytes");

	read_every_item(message);
	message.ToString();
	return 0;
}
