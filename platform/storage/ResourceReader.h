// Reads the resources of a program file (ResourceFormat.h). The file is
// outside input: every offset and size of its ELF headers and of the block
// is checked against the file before it is used, and anything out of place
// is an error, never a crash.
#ifndef _KITS_RESOURCE_READER_H
#define _KITS_RESOURCE_READER_H

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace kits {

struct ProgramResource {
	type_code type = 0;
	int32 id = 0;
	uint16 kind = 0;		// kRawResource, kTextResource or kInt32Resource
	std::string name;
	std::string data;
};

class ResourceReader {
public:
	// B_OK; B_ENTRY_NOT_FOUND (or another status of the file system) when
	// the file cannot be read; B_BAD_TYPE when it is no 64-bit ELF program;
	// B_NAME_NOT_FOUND when it carries no resources; B_BAD_DATA when its
	// headers or its resources are malformed.
	status_t SetTo(const char* path);

	// Parses a block of resources (the section's content).
	static status_t Parse(const char* data, size_t size,
		std::vector<ProgramResource>* resources);

	const std::vector<ProgramResource>& Resources() const { return fResources; }

	// The first resource of the type and name; NULL when there is none.
	const ProgramResource* Find(type_code type, const char* name) const;
	// An int32 resource. B_NAME_NOT_FOUND, or B_BAD_DATA when it is of
	// another kind.
	status_t FindInt32(type_code type, const char* name, int32* value) const;

private:
	std::vector<ProgramResource> fResources;
};

}	// namespace kits

#endif // _KITS_RESOURCE_READER_H
