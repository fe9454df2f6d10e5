// Byte streams: BDataIO reads and writes in sequence, BPositionIO also at
// given positions.
#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

class BDataIO {
public:
	virtual ~BDataIO();

	// The count of bytes read or written, or a negative status.
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

class BPositionIO : public BDataIO {
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// whence: SEEK_SET, SEEK_CUR or SEEK_END. The new position or a
	// negative status.
	virtual off_t Seek(off_t position, uint32 whence) = 0;
	virtual off_t Position() const = 0;
};

#endif // _DATA_IO_H
