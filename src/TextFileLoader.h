// Loads one of the settings files whole into a string: its bytes from the
// start up to the first NUL, unchanged. Whatever goes wrong (no such file, a
// folder or other non-file, no size, a failed read) leaves the text empty; a
// short read keeps the bytes that were read.
#ifndef TEXT_FILE_LOADER_H
#define TEXT_FILE_LOADER_H

#include <string>

#include <DataIO.h>
#include <String.h>

class TextFileLoader {
public:
	// What a load found besides the text, for a report of the file.
	struct Facts {
		// The size the file gave, -1 when it gave none.
		off_t size = -1;
		// Every byte that was read, a NUL and what follows it included.
		std::string bytes;
	};

	// Opens path read-only, asks for its size and reads it in one request.
	// B_OK when the file was read, else the error; text is set either way,
	// and so are facts when given.
	static status_t Load(const char* path, BString& text, Facts* facts = nullptr);

	// The part after opening: reads size bytes from source (positioned at
	// its start) with one request into a buffer of exactly that size. A size below 0
	// or beyond what a BString holds gives an empty text without
	// allocating anything.
	static status_t Read(BPositionIO& source, off_t size, BString& text,
		Facts* facts = nullptr);
};

#endif // TEXT_FILE_LOADER_H
