// A definition file of program resources, read into resources (the form of
// the definition is in README.md).
#ifndef RESOURCE_DEFINITION_H
#define RESOURCE_DEFINITION_H

#include <string>
#include <vector>

#include "ResourceReader.h"

class ResourceDefinition {
public:
	// False with a message ("file:line: what") when the text is not a
	// sound definition.
	bool Parse(const std::string& fileName, const std::string& text);

	const std::vector<kits::ProgramResource>& Resources() const
		{ return fResources; }
	const std::string& Error() const { return fError; }

private:
	enum TokenKind { kEnd, kWord, kText, kTypeCode, kOpenBrace, kCloseBrace };
	struct Token {
		TokenKind kind = kEnd;
		std::string text;
		int line = 0;
	};

	bool NextToken(Token* token);
	bool ParseResource(int line);
	bool ParseValue(const Token& kind, kits::ProgramResource* resource);
	bool ParseBytes(std::string* bytes);
	bool Check(const kits::ProgramResource& resource, int line);
	bool Fail(int line, const std::string& message);

	std::string fFileName;
	std::string fText;
	size_t fPosition = 0;
	int fLine = 1;
	std::vector<kits::ProgramResource> fResources;
	std::string fError;
};

#endif // RESOURCE_DEFINITION_H
