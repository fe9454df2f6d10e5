#include "ProgramIcons.h"

#include <GraphicsDefs.h>

namespace kits {

namespace {

const uint32 kLargeSize = 32;
const uint32 kSmallSize = 16;

}	// namespace


const ProgramIcons&
ProgramIcons::Get()
{
	static const ProgramIcons& icons = *new ProgramIcons;
	return icons;
}


ProgramIcons::ProgramIcons()
{
	// Filled in from the program file's resources once their reader is
	// part of the kits.
}


void
ProgramIcons::AppendArgb(const std::vector<uint8>& indices, uint32 width,
	std::vector<uint32>* list)
{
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
