// BArchivable: the root of the kits' object classes (handlers, loopers,
// windows, views). This platform keeps no archives of objects, so the class
// only gives them a common base with a virtual destructor.
#ifndef _ARCHIVABLE_H
#define _ARCHIVABLE_H

#include <SupportDefs.h>

class BArchivable {
public:
	BArchivable() = default;
	virtual ~BArchivable() = default;
};

#endif // _ARCHIVABLE_H
