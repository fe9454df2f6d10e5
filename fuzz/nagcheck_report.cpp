// Feeds arbitrary bytes as the settings file and the list file to nagcheck's
// reports, which must take whatever a file holds (NUL bytes, keys at every
// place, values of any length) without a fault, and must print every
// warning as PATH:LINE: warning: or PATH: warning:.
//
// Input: two bytes, the length of the settings file's bytes (at most what
// is left), then those bytes, then the list file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <DataIO.h>

#include "FileReport.h"
#include "ListReport.h"
#include "LoadedFile.h"
#include "SettingsReport.h"

namespace {

// The bytes of a file, read as a file is.
class MemoryFile : public BPositionIO {
public:
	explicit MemoryFile(std::string bytes) : fBytes(std::move(bytes)) {}

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		if (position < 0 || (size_t)position >= fBytes.size())
			return 0;
		size_t count = std::min(size, fBytes.size() - (size_t)position);
		memcpy(buffer, fBytes.data() + position, count);
		return (ssize_t)count;
	}
	ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, uint32) override { return fPosition = position; }
	off_t Position() const override { return fPosition; }

	off_t Size() const { return (off_t)fBytes.size(); }

private:
	std::string fBytes;
	off_t fPosition = 0;
};


void
CheckWarnings(const FileReport& report, const std::string& path)
{
	char* text = nullptr;
	size_t length = 0;
	FILE* out = open_memstream(&text, &length);
	report.PrintWarnings(out);
	fclose(out);
	std::string warnings(text, length);
	free(text);
	size_t start = 0;
	while (start < warnings.size()) {
		size_t end = warnings.find('\n', start);
		if (end == std::string::npos)
			abort();	// every warning ends its line
		std::string line = warnings.substr(start, end - start);
		if (line.rfind(path + ":", 0) != 0
			|| line.find(": warning: ") == std::string::npos) {
			fprintf(stderr, "not a warning line: %s\n", line.c_str());
			abort();
		}
		start = end + 1;
	}
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	size_t settingsLength = ((size_t)data[0] << 8 | data[1]);
	data += 2;
	size -= 2;
	settingsLength = std::min(settingsLength, size);
	MemoryFile settingsBytes(std::string((const char*)data, settingsLength));
	MemoryFile listBytes(std::string((const char*)data + settingsLength,
		size - settingsLength));

	LoadedFile settings("/settings/tobrel.config", settingsBytes,
		settingsBytes.Size());
	LoadedFile list("/settings/wuffer.lst", listBytes, listBytes.Size());
	SettingsReport settingsReport(settings);
	ListReport listReport(list);
	FileReport settingsFile(settings, "Settings file");
	FileReport listFile(list, "List file");
	settingsReport.Write(&settingsFile);
	listReport.Write(&listFile);

	FILE* sink = fopen("/dev/null", "w");
	settingsFile.Print(sink);
	listFile.Print(sink);
	fclose(sink);
	CheckWarnings(settingsFile, settings.Path());
	CheckWarnings(listFile, list.Path());
	settingsReport.LinesNaming("application/x-vnd.Example-Browser");
	return 0;
}
