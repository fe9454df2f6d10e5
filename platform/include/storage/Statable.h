// What can be asked of a file system node: its size, among others.
#ifndef _STATABLE_H
#define _STATABLE_H

#include <sys/stat.h>

#include <SupportDefs.h>

class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	status_t GetSize(off_t* size) const;
	bool IsFile() const;
	bool IsDirectory() const;
};

#endif // _STATABLE_H
