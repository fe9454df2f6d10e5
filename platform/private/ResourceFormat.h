// Program resources as they lie in a program file: one block in the ELF
// section kResourceSectionName, an allocated read-only section, so that it
// survives strip. rescomp writes the block; ResourceReader reads it back.
//
// All numbers are little-endian, nothing is aligned:
//
//   header, 16 bytes
//     uint32  magic          kResourceMagic
//     uint16  version        kResourceVersion
//     uint16  reserved       0
//     uint32  count          resources that follow, at most kMaxResources
//     uint32  size           bytes of the whole block, header included
//   each resource
//     uint32  type           a four-character type code
//     int32   id
//     uint16  name length    1 to kMaxResourceNameLength
//     uint16  kind           kRawResource, kTextResource or kInt32Resource
//     uint32  data size      at most kMaxResourceDataSize
//     bytes   name           without NUL; no NUL inside
//     bytes   data
//
// A text resource holds its text with one terminating NUL and no other; an
// int32 resource four bytes. The block is exactly as long as the section.
#ifndef _KITS_RESOURCE_FORMAT_H
#define _KITS_RESOURCE_FORMAT_H

#include <SupportDefs.h>

namespace kits {

const char* const kResourceSectionName = ".kits_resources";

const uint32 kResourceMagic = 'KRES';
const uint16 kResourceVersion = 1;
const size_t kResourceHeaderSize = 16;
const size_t kResourceEntryHeaderSize = 16;

const uint32 kMaxResources = 4096;
const size_t kMaxResourceNameLength = 255;
const size_t kMaxResourceDataSize = 16 * 1024 * 1024;
// No section of resources is larger than this.
const size_t kMaxResourceSectionSize = 64 * 1024 * 1024;

// What a resource's bytes are, as its definition gave them.
enum {
	kRawResource = 0,
	kTextResource = 1,
	kInt32Resource = 2,
};

// The launch flags of an application: an int32 resource.
const type_code kAppFlagsType = 'APPF';
const char* const kAppFlagsName = "BEOS:APP_FLAGS";

}	// namespace kits

#endif // _KITS_RESOURCE_FORMAT_H
