// The icons of a program file, from its resources: 'ICON' (32 by 32) and
// 'MICN' (16 by 16), one byte a pixel, each byte an index of the colour map.
// The running program's are read once; a program without icons has none.
#ifndef _KITS_PROGRAM_ICONS_H
#define _KITS_PROGRAM_ICONS_H

#include <vector>

#include <SupportDefs.h>

namespace kits {

class ProgramIcons {
public:
	static const ProgramIcons& Get();

	// The icons of the program file at path; none when it cannot be read.
	explicit ProgramIcons(const char* path);

	static constexpr uint32 kLargeSize = 32;
	static constexpr uint32 kSmallSize = 16;

	bool IsEmpty() const { return fLarge.empty() && fSmall.empty(); }
	const std::vector<uint8>& Large() const { return fLarge; }
	const std::vector<uint8>& Small() const { return fSmall; }

	// The icons as an X window property _NET_WM_ICON holds them: for each,
	// its width, its height, then its pixels as ARGB, row by row.
	std::vector<uint32> AsArgbList() const;

	// An icon of width by width indices in ARGB pixels (transparent for
	// B_TRANSPARENT_8_BIT).
	static void AppendArgb(const std::vector<uint8>& indices, uint32 width,
		std::vector<uint32>* list);

private:
	std::vector<uint8> fLarge;
	std::vector<uint8> fSmall;
};

}	// namespace kits

#endif // _KITS_PROGRAM_ICONS_H
