#pragma once
// libbson's own extended JSON text of a document, for log lines that want a compact form.
#include <string>

#include "bsoncxx/document.h"

namespace bsoncxx {

enum class ExtendedJsonMode { k_legacy, k_relaxed, k_canonical };

// Throws bsoncxx::exception for bytes that do not read as a document.
std::string to_json(document::view view, ExtendedJsonMode mode = ExtendedJsonMode::k_legacy);

}  // namespace bsoncxx
