// A regular file, opened by path with an open mode of StorageDefs.h.
//
// Opening never blocks and never hangs on what may stand at a path: a FIFO,
// a device, a socket or a folder is refused (InitCheck then answers an
// error), as is a missing file or one the user may not read. Every call on
// a file that did not open fails.
#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <Node.h>
#include <StorageDefs.h>

class BFile : public BNode, public BPositionIO {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	virtual ~BFile();

	status_t SetTo(const char* path, uint32 openMode);

	bool IsReadable() const;
	bool IsWritable() const;

	using BPositionIO::Read;
	using BPositionIO::Write;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 whence) override;
	off_t Position() const override;

	status_t SetSize(off_t size);

private:
	uint32 fMode = 0;
	off_t fPosition = 0;
};

#endif // _FILE_H
