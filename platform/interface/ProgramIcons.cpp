/*
 * Picks a large and a small icon out of a program file's resources and turns their colour map
 * indices into ARGB pixels. The constructor fills the two index arrays, and AsArgbList sends both
 * through AppendArgb into one list.
 */
#include "ProgramIcons.h"

#include <GraphicsDefs.h>

#include "ResourceReader.h"

namespace kits {

const ProgramIcons&
ProgramIcons::Get()
{
	// Created on the first call and never deleted, so the reference stays valid even while static
	// objects are being destroyed.
	static const ProgramIcons& icons = *new ProgramIcons("/proc/self/exe");
	return icons;
}


ProgramIcons::ProgramIcons(const char* path)
{
	kits::ResourceReader reader;
	if (reader.SetTo(path) != B_OK)
		return;
	// The first icon of each type that has its proper size; anything else
	// is not an icon this platform can show.
	for (const ProgramResource& resource : reader.Resources()) {
		const std::string& data = resource.data;
		if (resource.type == 'ICON' && fLarge.empty()
			&& data.size() == kLargeSize * kLargeSize)
			fLarge.assign(data.begin(), data.end());
		else if (resource.type == 'MICN' && fSmall.empty()
			&& data.size() == kSmallSize * kSmallSize)
			fSmall.assign(data.begin(), data.end());
	}
}


void
ProgramIcons::AppendArgb(const std::vector<uint8>& indices, uint32 width,
	std::vector<uint32>* list)
{
	// An icon that was not found has an empty array and ends here, so not even its width and
	// height enter the list.
	if (indices.size() != (size_t)width * width)
		return;
	const rgb_color* map = system_colors();
	list->push_back(width);
	list->push_back(width);
	for (uint8 index : indices) {
		rgb_color c = map[index];
		list->push_back(index == B_TRANSPARENT_8_BIT ? 0
			: (0xffu << 24) | ((uint32)c.red << 16) | ((uint32)c.green << 8)
				| c.blue);
	}
}


std::vector<uint32>
ProgramIcons::AsArgbList() const
{
	std::vector<uint32> list;
	AppendArgb(fLarge, kLargeSize, &list);
	AppendArgb(fSmall, kSmallSize, &list);
	return list;
}

}	// namespace kits
