// One of Tobrel's two files, read exactly as Tobrel reads it (through its
// own TextFileLoader, from the same platform path), with what a report needs
// besides the text: where the file lies, what stands there when it could not
// be read, its size, and the bytes after the NUL that ends the text.
#ifndef LOADED_FILE_H
#define LOADED_FILE_H

#include <string>
#include <string_view>

#include <String.h>

#include "TextFileLoader.h"

class LoadedFile {
public:
	// platformPath: TobrelConfigFile or TobrelWufferList.
	explicit LoadedFile(const char* platformPath);
	// What Tobrel reads of a file already open, of that size, at path.
	LoadedFile(const std::string& path, BPositionIO& source, off_t size);

	// Where the file lies on this system, and its name alone.
	const std::string& Path() const { return fPath; }
	std::string Name() const;

	bool WasRead() const { return fStatus == B_OK; }
	// What stands at the path when it could not be read, in words: "there
	// is no such file", "it is a folder", ...
	std::string Problem() const;

	// The text: the bytes before the first NUL.
	const BString& Text() const { return fText; }
	std::string_view TextView() const;
	// Every byte read, the NUL and what follows it included.
	const std::string& Bytes() const { return fFacts.bytes; }
	off_t Size() const { return fFacts.size; }
	bool EndsAtNul() const;

private:
	std::string fPath;
	status_t fStatus;
	BString fText;
	TextFileLoader::Facts fFacts;
};

#endif // LOADED_FILE_H
