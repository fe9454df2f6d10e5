// A node of the file system opened by path. Paths of the platform's own
// folders are mapped onto Linux: "/boot/home/config/settings" onto
// $XDG_CONFIG_HOME (else ~/.config) and "/boot/home" onto the home folder;
// every other path is used as it is.
#ifndef _NODE_H
#define _NODE_H

#include <Statable.h>

class BNode : public BStatable {
public:
	BNode();
	virtual ~BNode();

	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;

	// B_OK when the node is open; the error of the last SetTo otherwise.
	status_t InitCheck() const;
	void Unset();

	status_t GetStat(struct stat* st) const override;

protected:
	int fFd = -1;
	status_t fCStatus = B_NO_INIT;
};

#endif // _NODE_H
