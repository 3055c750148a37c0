#pragma once
// The indented, extended-JSON-like text in which the program shows BSON to people: printed
// pipelines, backend commands in log lines, document values in result rows. Every quoted
// text is escaped as JSON escapes it.
#include <string>

#include "bsoncxx/document.h"
#include "bsoncxx/element.h"
#include "bsoncxx/value.h"

namespace tarnelsql {

// The document, from its opening brace to its closing one, without a final line end.
std::string to_json(bsoncxx::document::view view);
// The same text, appended to `out`.
void append_json(std::string& out, bsoncxx::document::view view);
// The element's quoted key, " : " and its value; empty for an element of no BSON type.
std::string to_json(const bsoncxx::document::element& element);
// The value alone, as a member value is written; empty for a value of no BSON type.
std::string to_json(const bsoncxx::types::value& value);

// A double as the texts above write it: the fewest significant digits that read back to the
// same value, in %g notation with at least six digits.
std::string double_text(double d);

}  // namespace tarnelsql
