/*
 * Copies a BSON document with the values of secret fields replaced by secret_mask. Two copy_masked
 * overloads, one for documents and one for arrays, call each other down the nesting and hand on
 * whether they are inside "customData". Field order and other values stay as they were, and the
 * input is not changed.
 */
#include "utils/mask.h"

#include <string_view>

#include "bsoncxx/array.h"
#include "bsoncxx/builder.h"
#include "bsoncxx/types.h"
#include "bsoncxx/value.h"

namespace tarnelsql::utils {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// Names must match exactly, including case. "mysql_hash" is masked only below "customData".
bool is_secret(std::string_view key, bool inside_custom_data) {
    return key == "pwd" || key == "key" || key == "credentials" || (inside_custom_data && key == "mysql_hash");
}

void copy_masked(sub_array out, bsoncxx::array::view in, bool inside_custom_data);

void copy_masked(sub_document out, bsoncxx::document::view in, bool inside_custom_data) {
    for (const auto& e : in) {
        const std::string_view key = e.key();
        // The name is checked before the type, so a secret that is itself a document or an array
        // is replaced whole.
        if (is_secret(key, inside_custom_data)) {
            out.append(kvp(key, secret_mask));
        } else if (e.type() == bsoncxx::type::k_document) {
            const auto child = e.get_document().value;
            // Once set, the flag stays set for all deeper levels: in {customData: {a: {mysql_hash:
            // "x"}}} the hash is masked although its direct parent is "a".
            const bool custom_data = inside_custom_data || key == "customData";
            out.append(kvp(key, [&](sub_document d) { copy_masked(d, child, custom_data); }));
        } else if (e.type() == bsoncxx::type::k_array) {
            const auto child = e.get_array().value;
            const bool custom_data = inside_custom_data || key == "customData";
            out.append(kvp(key, [&](sub_array a) { copy_masked(a, child, custom_data); }));
        } else {
            out.append(kvp(key, e.get_value()));
        }
    }
}

void copy_masked(sub_array out, bsoncxx::array::view in, bool inside_custom_data) {
    for (const auto& e : in) {
        // Array elements have no names of their own to check, so scalars are copied as they are;
        // documents inside are checked field by field with the flag of the array.
        if (e.type() == bsoncxx::type::k_document) {
            const auto child = e.get_document().value;
            out.append([&](sub_document d) { copy_masked(d, child, inside_custom_data); });
        } else if (e.type() == bsoncxx::type::k_array) {
            const auto child = e.get_array().value;
            out.append([&](sub_array a) { copy_masked(a, child, inside_custom_data); });
        } else {
            out.append(e.get_value());
        }
    }
}

}  // namespace

bsoncxx::document::value masked(bsoncxx::document::view doc) {
    bsoncxx::builder::basic::document out;
    copy_masked(out, doc, false);
    return out.extract();
}

}  // namespace tarnelsql::utils
