#include "TextFileLoader.h"

#include <climits>
#include <cstdlib>

#include <File.h>


status_t
TextFileLoader::Load(const char* path, BString& text, Facts* facts)
{
	text.SetTo("");
	if (facts != nullptr)
		*facts = Facts();
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	off_t size = 0;
	status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	if (facts != nullptr)
		facts->size = size;
	return Read(file, size, text, facts);
	// The file closes as it goes out of scope: nothing refers to it again.
}


status_t
TextFileLoader::Read(BPositionIO& source, off_t size, BString& text,
	Facts* facts)
{
	text.SetTo("");
	if (size < 0)
		return B_BAD_VALUE;
	if (size > INT32_MAX)
		return B_FILE_TOO_LARGE;
	if (size == 0)
		return B_OK;

	char* buffer = (char*)malloc((size_t)size);
	if (buffer == nullptr)
		return B_NO_MEMORY;
	// One request for the whole length, from the current position: the
	// start, for a file just opened.
	ssize_t bytesRead = source.Read(buffer, (size_t)size);
	status_t status = B_OK;
	if (bytesRead < 0) {
		status = (status_t)bytesRead;
	} else {
		if (bytesRead > size)
			bytesRead = (ssize_t)size;
		// SetTo stops at the first NUL and never reads past bytesRead.
		text.SetTo(buffer, (int32)bytesRead);
		if (facts != nullptr)
			facts->bytes.assign(buffer, (size_t)bytesRead);
	}
	free(buffer);
	return status;
}
