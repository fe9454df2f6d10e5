/*
 * Reads a file once, in the constructor, through TextFileLoader, and keeps the status, the text
 * and the raw bytes for the accessors, none of which goes back to the disk.
 */
#include "LoadedFile.h"

#include "PlatformPaths.h"

LoadedFile::LoadedFile(const char* platformPath)
	:
	fPath(kits::map_platform_path(platformPath))
{
	fStatus = TextFileLoader::Load(platformPath, fText, &fFacts);
}


LoadedFile::LoadedFile(const std::string& path, BPositionIO& source, off_t size)
	:
	fPath(path)
{
	fFacts.size = size;
	fStatus = TextFileLoader::Read(source, size, fText, &fFacts);
}


std::string
LoadedFile::Name() const
{
	// Takes what follows the last slash: "/a/wuffer.lst" gives "wuffer.lst", and a path without a
	// slash is returned whole.
	size_t slash = fPath.rfind('/');
	return slash == std::string::npos ? fPath : fPath.substr(slash + 1);
}


std::string
LoadedFile::Problem() const
{
	switch (fStatus) {
		case B_OK:
			return "";
		case B_ENTRY_NOT_FOUND:
			return "there is no such file";
		case B_IS_A_DIRECTORY:
			return "it is a folder, not a file";
		case B_NOT_A_FILE:
			return "it is no regular file (a FIFO, a device or a socket), "
				"which Tobrel does not open";
		case B_PERMISSION_DENIED:
		case B_NOT_ALLOWED:
			return "it cannot be read: permission denied";
		case B_FILE_TOO_LARGE:
			return "it is larger than a text Tobrel holds (2 GiB)";
		case B_NO_MEMORY:
			return "it is too large to be read into memory";
		default:
			return "it cannot be opened or read (a link that leads in a "
				"circle, or a read error)";
	}
}


std::string_view
LoadedFile::TextView() const
{
	return std::string_view(fText.String(), (size_t)fText.Length());
}


bool
LoadedFile::EndsAtNul() const
{
	// The text stops before the first NUL while the bytes run on, so a surplus shows that a NUL
	// was met: "ab", NUL, "cd" compares 5 with 2 and gives true.
	return fFacts.bytes.size() > (size_t)fText.Length();
}
