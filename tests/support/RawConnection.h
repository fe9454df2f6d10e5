// A connection to an application's or the registrar's socket that speaks raw
// bytes, for feeding it what no well-behaved peer sends and watching what
// the other end does with the connection.
#ifndef RAW_CONNECTION_H
#define RAW_CONNECTION_H

#include <string>
#include <vector>

class RawConnection {
public:
	// Connects to the Unix stream socket at the path.
	explicit RawConnection(const std::string& socketPath);
	~RawConnection();

	RawConnection(const RawConnection&) = delete;
	RawConnection& operator=(const RawConnection&) = delete;

	bool IsConnected() const { return fFD >= 0; }
	// The socket, for reading frames off it.
	int Descriptor() const { return fFD; }

	// Sends the bytes in one message, with the descriptors attached
	// (SCM_RIGHTS) when there are any. False when not all went out (the
	// other end may have cut the connection already).
	bool Send(const std::string& bytes, const std::vector<int>& descriptors = {});
	// Ends this side's writing: the other end reads the end of the stream.
	void ShutdownWrite();

	// Reads until the other end closes the connection or nothing has come
	// for the time given; true when it closed. What came is added to
	// received.
	bool WaitForClose(int milliseconds, std::string* received = nullptr);

	// Waits until the other end has closed the connection, without reading
	// what it sent (a peer that never reads its replies); true when it
	// closed within the time.
	bool WaitForHangUp(int milliseconds);

private:
	int fFD = -1;
};

#endif // RAW_CONNECTION_H
