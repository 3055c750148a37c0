#pragma once
// Small readers over libbson iterators, with defaults for absent members.
#include <cstdint>
#include <string>
#include <vector>

#include "document.h"

namespace standin {

// The document or array at `iter`; throws std::runtime_error naming `what` otherwise.
document sub_document(const bson_iter_t* iter, const std::string& what);
std::vector<document> array_documents(const bson_iter_t* iter, const std::string& what);

// Members by dotted path; the default when absent or of another type.
std::string string_field(const bson_t* doc, const char* path, const std::string& fallback = "");
int64_t int_field(const bson_t* doc, const char* path, int64_t fallback);
bool bool_field(const bson_t* doc, const char* path, bool fallback);
document document_field(const bson_t* doc, const char* path);

std::string first_key(const bson_t* doc);

// Appends `value` under the array index `index`.
void append_array_document(bson_t* array, uint32_t index, const bson_t* value);

}  // namespace standin
