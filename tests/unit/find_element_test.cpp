/*
 * Checks how a dotted path is followed through a BSON document. A table of paths runs against one
 * sample document and compares the key and type of the element reached, or expects the end
 * iterator. A path that meets something other than a subdocument stops there and yields that
 * element, so an iterator before the end does not prove that the whole path matched. Two further
 * tests cover end iterators of different views and a document of extreme depth.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "bsoncxx/types.h"
#include "utils/document.h"

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;
using tarnelsql::utils::find_element;

// {a: {b: 1, "": {c: 2}}, s: 5, arr: [{b: 1}], "x.y": 3, deep: {d: {e: {f: "g"}}}}
bsoncxx::document::value sample() {
    // The returned value owns the bytes, so a caller has to keep it for as long as it uses views
    // or iterators into it.
    return make_document(
        kvp("a", [](sub_document a) { a.append(kvp("b", 1), kvp("", [](sub_document e) { e.append(kvp("c", 2)); })); }),
        kvp("s", 5), kvp("arr", [](sub_array arr) { arr.append([](sub_document d) { d.append(kvp("b", 1)); }); }),
        kvp("x.y", 3), kvp("deep", [](sub_document d) {
            d.append(
                kvp("d", [](sub_document e) { e.append(kvp("e", [](sub_document f) { f.append(kvp("f", "g")); })); }));
        }));
}

struct path_case {
    std::string key;
    std::string found;  // key of the element reached; empty for the end iterator
    // Ignored when found is empty; k_null merely fills the place in those rows.
    bsoncxx::type type;
};

class find_element_path : public testing::TestWithParam<path_case> {};

TEST_P(find_element_path, reaches_the_expected_element) {
    const auto doc = sample();
    const auto& c = GetParam();
    const auto it = find_element(doc.view(), c.key);
    // An empty found always means the end iterator, so this table cannot expect a member whose own
    // key is "", such as the one "a." would reach.
    if (c.found.empty()) {
        EXPECT_TRUE(it == doc.view().end());
        return;
    }
    // Has to be an ASSERT, as the lines below dereference the iterator.
    ASSERT_TRUE(it != doc.view().end());
    EXPECT_EQ(it->key(), c.found);
    EXPECT_EQ(it->type(), c.type);
}

using bsoncxx::type;

// A trailing dot adds an empty last component. "deep.d." looks for a member "" in d and finds
// none, while "s." already stops at the scalar s and never looks for it.
INSTANTIATE_TEST_SUITE_P(table, find_element_path,
                         testing::Values(path_case{"a.b", "b", type::k_int32},      // into a subdocument
                                         path_case{"a.c", "", type::k_null},        // missing inside
                                         path_case{"x.b", "", type::k_null},        // missing at the top
                                         path_case{"a", "a", type::k_document},     // no dot: the member itself
                                         path_case{"s.b", "s", type::k_int32},      // runs into a scalar: that scalar
                                         path_case{"arr.b", "arr", type::k_array},  // runs into an array: the array
                                         path_case{"arr.0.b", "arr", type::k_array},
                                         path_case{"x.y", "", type::k_null},     // a dot always separates components
                                         path_case{"a..c", "c", type::k_int32},  // empty component: the member ""
                                         path_case{"deep.d.e.f", "f", type::k_utf8},  // several levels
                                         path_case{"deep.d.e.f.g", "f", type::k_utf8}, path_case{"", "", type::k_null},
                                         path_case{"deep.d.", "", type::k_null}, path_case{"s.", "s", type::k_int32}));

// The search fails inside the subdocument a, yet its result must equal the end of the outer view,
// since that is what callers compare with.
TEST(find_element, end_iterators_of_all_views_compare_equal) {
    const auto doc = sample();
    const auto it = find_element(doc.view(), "a.zz");
    EXPECT_TRUE(it == doc.view().end());
    EXPECT_TRUE(it == bsoncxx::document::view().end());
}

// A lookup that called itself once per component would need about 100000 nested calls here.
TEST(find_element, deep_nesting_does_not_exhaust_the_stack) {
    // {"a": {"a": ... {"a": 1} ...}} with 100000 levels, laid out byte by byte.
    const std::uint32_t depth = 100000;
    const std::uint8_t innermost[] = {12, 0, 0, 0, 0x10, 'a', 0, 1, 0, 0, 0, 0};
    std::vector<std::uint8_t> bytes;
    std::string path;
    for (std::uint32_t level = depth; level > 0; --level) {
        // Each level adds 8 bytes around its content: 7 in front, written below, and one closing
        // zero. Level 1 thus has 12 + 8 = 20 bytes and the outermost 800012, the size of the whole
        // buffer.
        const std::uint32_t size = sizeof innermost + 8 * level;
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                      static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24), 0x03, 'a', 0});
        path += "a.";
    }
    bytes.insert(bytes.end(), std::begin(innermost), std::end(innermost));
    // All levels end at the same place, so their closing zeros can be written in one go.
    bytes.insert(bytes.end(), depth, 0);
    path += "a";
    const bsoncxx::document::view view(bytes.data(), bytes.size());
    const auto it = find_element(view, path);
    ASSERT_TRUE(it != view.end());
    EXPECT_EQ(it->get_int32().value, 1);
}

}  // namespace
