/*
 * Gets the resources out of a 64-bit little-endian ELF program without running it. SetTo opens the
 * file, checks the ELF header, looks up the resource section by name through the section table,
 * copies that section into memory and hands it to Parse, which turns the block into a list of
 * entries. Each step relies on the checks of the one before, and the first failure ends the chain
 * with the list left empty. Find and FindInt32 then search that list alone and never go back to
 * the file.
 */
#include "ResourceReader.h"

#include <cerrno>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ResourceFormat.h"

namespace kits {

namespace {

// The string table of section names is never larger than this in a real
// program.
const size_t kMaxNameTableSize = 16 * 1024 * 1024;


uint16
Read16(const unsigned char* data)
{
	// Built byte by byte, so the result depends neither on the host's byte order nor on the
	// alignment of data: the bytes 0x34 0x12 give 0x1234.
	return (uint16)(data[0] | (data[1] << 8));
}


uint32
Read32(const unsigned char* data)
{
	// Each byte is widened to uint32 before its shift; as a plain int, a top byte of 0x80 or more
	// would not fit after shifting by 24.
	return (uint32)data[0] | ((uint32)data[1] << 8) | ((uint32)data[2] << 16)
		| ((uint32)data[3] << 24);
}


// An open file, read by position, that knows its size.
class ProgramFile {
public:
	~ProgramFile()
	{
		if (fFD >= 0)
			close(fFD);
	}

	status_t Open(const char* path)
	{
		// O_NONBLOCK: a FIFO at the path does not make the open wait.
		fFD = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
		if (fFD < 0)
			return errno_to_status(errno);
		struct stat st;
		if (fstat(fFD, &st) != 0)
			return errno_to_status(errno);
		// Only a regular file has an st_size that can serve as the bound for every later read.
		if (!S_ISREG(st.st_mode))
			return B_BAD_TYPE;
		fSize = (uint64)st.st_size;
		return B_OK;
	}

	uint64 Size() const { return fSize; }

	// True when [offset, offset + size) lies inside the file.
	bool Contains(uint64 offset, uint64 size) const
	{
		// Subtracting instead of adding keeps huge values from wrapping around: in a file of 100
		// bytes, offset 90 and size 20 compare 20 with the 10 bytes left and fail.
		return offset <= fSize && size <= fSize - offset;
	}

	status_t Read(uint64 offset, void* buffer, size_t size) const
	{
		if (!Contains(offset, size))
			return B_BAD_DATA;
		char* out = (char*)buffer;
		while (size > 0) {
			ssize_t got = pread(fFD, out, size, (off_t)offset);
			if (got < 0 && errno == EINTR)
				continue;
			// An end of file here means that the file shrank after Open measured it, since the
			// range was inside fSize.
			if (got <= 0)
				return got < 0 ? errno_to_status(errno) : B_BAD_DATA;
			out += got;
			offset += (uint64)got;
			size -= (size_t)got;
		}
		return B_OK;
	}

private:
	int fFD = -1;
	uint64 fSize = 0;
};


status_t
ReadElfHeader(const ProgramFile& file, Elf64_Ehdr* header)
{
	if (file.Size() < sizeof(Elf64_Ehdr))
		return B_BAD_TYPE;
	status_t status = file.Read(0, header, sizeof(*header));
	if (status != B_OK)
		return status;
	const unsigned char* ident = header->e_ident;
	if (memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_CLASS] != ELFCLASS64
		|| ident[EI_DATA] != ELFDATA2LSB || ident[EI_VERSION] != EV_CURRENT
		|| (header->e_type != ET_EXEC && header->e_type != ET_DYN))
		return B_BAD_TYPE;
	if (header->e_ehsize != sizeof(Elf64_Ehdr))
		return B_BAD_DATA;
	return B_OK;
}


// Finds the section that holds the resources and gives its place in the
// file.
status_t
FindResourceSection(const ProgramFile& file, const Elf64_Ehdr& header,
	uint64* offset, uint64* size)
{
	if (header.e_shoff == 0 || header.e_shnum == 0)
		return B_NAME_NOT_FOUND;
	if (header.e_shentsize != sizeof(Elf64_Shdr)
		|| header.e_shnum >= SHN_LORESERVE
		|| header.e_shstrndx >= header.e_shnum)
		return B_BAD_DATA;
	// e_shnum is a 16-bit count, so neither this product nor the vector below can grow beyond a
	// few megabytes.
	uint64 tableSize = (uint64)header.e_shnum * sizeof(Elf64_Shdr);
	if (!file.Contains(header.e_shoff, tableSize))
		return B_BAD_DATA;

	std::vector<Elf64_Shdr> sections(header.e_shnum);
	status_t status = file.Read(header.e_shoff, sections.data(),
		(size_t)tableSize);
	if (status != B_OK)
		return status;

	const Elf64_Shdr& names = sections[header.e_shstrndx];
	if (names.sh_type != SHT_STRTAB || names.sh_size == 0
		|| names.sh_size > kMaxNameTableSize
		|| !file.Contains(names.sh_offset, names.sh_size))
		return B_BAD_DATA;
	std::vector<char> nameTable(names.sh_size);
	status = file.Read(names.sh_offset, nameTable.data(), nameTable.size());
	if (status != B_OK)
		return status;
	// With a NUL as the table's last byte, strcmp from any offset inside the table also stops
	// inside it; the loop then only has to check where each name starts.
	if (nameTable.back() != '\0')
		return B_BAD_DATA;

	const Elf64_Shdr* found = nullptr;
	for (const Elf64_Shdr& section : sections) {
		if (section.sh_name >= nameTable.size())
			return B_BAD_DATA;
		if (strcmp(nameTable.data() + section.sh_name, kResourceSectionName) != 0)
			continue;
		// Two sections of resources: which one would be meant?
		if (found != nullptr)
			return B_BAD_DATA;
		found = &section;
	}
	if (found == nullptr)
		return B_NAME_NOT_FOUND;
	// The size limit has to hold before SetTo allocates a block of that size.
	if (found->sh_type != SHT_PROGBITS || found->sh_size > kMaxResourceSectionSize
		|| !file.Contains(found->sh_offset, found->sh_size))
		return B_BAD_DATA;
	*offset = found->sh_offset;
	*size = found->sh_size;
	return B_OK;
}

}	// namespace


status_t
ResourceReader::SetTo(const char* path)
{
	fResources.clear();
	if (path == nullptr)
		return B_BAD_VALUE;
	ProgramFile file;
	status_t status = file.Open(path);
	if (status != B_OK)
		return status;
	Elf64_Ehdr header;
	status = ReadElfHeader(file, &header);
	if (status != B_OK)
		return status;
	uint64 offset;
	uint64 size;
	status = FindResourceSection(file, header, &offset, &size);
	if (status != B_OK)
		return status;

	std::vector<char> block((size_t)size);
	status = file.Read(offset, block.data(), block.size());
	if (status != B_OK)
		return status;
	return Parse(block.data(), block.size(), &fResources);
}


status_t
ResourceReader::Parse(const char* data, size_t size,
	std::vector<ProgramResource>* resources)
{
	resources->clear();
	const unsigned char* bytes = (const unsigned char*)data;
	if (size < kResourceHeaderSize)
		return B_BAD_DATA;
	uint32 count = Read32(bytes + 8);
	if (Read32(bytes) != kResourceMagic || Read16(bytes + 4) != kResourceVersion
		|| Read16(bytes + 6) != 0 || count > kMaxResources
		|| Read32(bytes + 12) != size)
		return B_BAD_DATA;

	size_t position = kResourceHeaderSize;
	// Entries gather here and are swapped in at the very end, so a block that fails halfway leaves
	// the caller's list empty, not partly filled.
	std::vector<ProgramResource> read;
	for (uint32 i = 0; i < count; i++) {
		// position never exceeds size, so this unsigned subtraction cannot wrap.
		if (size - position < kResourceEntryHeaderSize)
			return B_BAD_DATA;
		const unsigned char* entry = bytes + position;
		ProgramResource resource;
		resource.type = Read32(entry);
		resource.id = (int32)Read32(entry + 4);
		size_t nameLength = Read16(entry + 8);
		resource.kind = Read16(entry + 10);
		size_t dataSize = Read32(entry + 12);
		if (nameLength == 0 || nameLength > kMaxResourceNameLength
			|| resource.kind > kInt32Resource || dataSize > kMaxResourceDataSize)
			return B_BAD_DATA;
		position += kResourceEntryHeaderSize;
		// The name is tested first so that the second subtraction cannot wrap either: with 10
		// bytes left, a name of 4 leaves at most 6 for the data.
		if (size - position < nameLength || size - position - nameLength < dataSize)
			return B_BAD_DATA;
		resource.name.assign(data + position, nameLength);
		if (resource.name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		position += nameLength;
		resource.data.assign(data + position, dataSize);
		position += dataSize;
		// The first NUL of a text must be its last byte: "ab" plus NUL passes with a dataSize of
		// 3, while "ab" without one, or with a NUL in the middle, is refused.
		if (resource.kind == kTextResource
			&& (dataSize == 0 || resource.data.find('\0') != dataSize - 1))
			return B_BAD_DATA;
		if (resource.kind == kInt32Resource && dataSize != sizeof(int32))
			return B_BAD_DATA;
		read.push_back(std::move(resource));
	}
	// Bytes left over after the last entry make the whole block malformed.
	if (position != size)
		return B_BAD_DATA;
	resources->swap(read);
	return B_OK;
}


const ProgramResource*
ResourceReader::Find(type_code type, const char* name) const
{
	for (const ProgramResource& resource : fResources) {
		if (resource.type == type && resource.name == name)
			return &resource;
	}
	return nullptr;
}


status_t
ResourceReader::FindInt32(type_code type, const char* name, int32* value) const
{
	const ProgramResource* resource = Find(type, name);
	if (resource == nullptr)
		return B_NAME_NOT_FOUND;
	// Parse lets an int32 entry in only with exactly four bytes of data, so the read below needs
	// no length check.
	if (resource->kind != kInt32Resource)
		return B_BAD_DATA;
	*value = (int32)Read32((const unsigned char*)resource->data.data());
	return B_OK;
}

}	// namespace kits
