#pragma once
// What the BSON layer throws: a value read as the wrong type, a document that cannot be
// built (a key holding NUL, a document over the size limit), bytes that are no BSON.
#include <stdexcept>
#include <string>

namespace bsoncxx {

class exception : public std::runtime_error {
public:
    explicit exception(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace bsoncxx
