// Writes a program file's icon as a PNG image, so that a desktop that knows
// nothing of program resources can show it: the same pixels the platform
// shows for the program's windows, through the same colour map, with the
// transparent index transparent.
#ifndef _KITS_ICON_EXPORT_H
#define _KITS_ICON_EXPORT_H

#include <SupportDefs.h>

namespace kits {

// size 32 takes the large icon ('ICON'), 16 the small one ('MICN').
// B_BAD_VALUE for another size, B_NAME_NOT_FOUND when the program has no
// such icon, B_IO_ERROR when the image cannot be written.
status_t export_program_icon(const char* programPath, uint32 size,
	const char* pngPath);

}	// namespace kits

#endif // _KITS_ICON_EXPORT_H
