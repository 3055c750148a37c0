/*
 * Checks the exact bytes of responses that need no cursor: acknowledgements, errors,
 * authentication, empty results and field lists. In the usual order a response is built on the
 * fixture's session, gets its request through reply_to, writes in build_response and is read
 * through get_buffer. The first packet is numbered one above the request, and the numbers continue
 * into later buffers. Two tests cover responses that must fail without leaving anything in the
 * buffer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "exception.h"
#include "mongocxx/exception.h"
#include "response.h"
#include "response_fixture.h"

namespace tarnelsql::response {
namespace {

using tarnelsql::testing::from_hex;
using tarnelsql::testing::hex;
using tarnelsql::testing::request;

// The session is handed to `make` only when its case runs; `expected` is the hex of the whole
// buffer, packet headers included.
struct packet_case {
    const char* name;
    std::function<pointer(session&)> make;
    std::string expected;
};

class simple_responses : public tarnelsql::testing::response_test {};

// Numbers are written lowest byte first: error 1146 is 0x047A and appears as 7a04. For 0x10000 +
// 1146 the same two bytes remain, as the higher bits are cut off. In a field list each column
// definition ends with an extra fb, which the definitions of `empty` and `warnings` lack.
TEST_F(simple_responses, answer_a_request_numbered_0_with_exact_bytes) {
    const std::vector<packet_case> cases = {
        {"ok", [](session& owner) { return std::make_unique<ok>(owner); }, "0700000100000002000000"},
        {"eof", [](session& owner) { return std::make_unique<eof>(owner); }, "05000001fe00000200"},
        {"error",
         [](session& owner) { return std::make_unique<error>(owner, 1146, "TLX02", "Collection 'x' does not exist"); },
         "26000001ff7a0423544c583032436f6c6c656374696f6e2027782720646f6573206e6f74206578697374"},
        {"error from the family",
         [](session& owner) { return std::make_unique<error>(owner, collection_not_found("x")); },
         "26000001ff7a0423544c583032436f6c6c656374696f6e2027782720646f6573206e6f74206578697374"},
        {"error keeps the low 16 bits",
         [](session& owner) { return std::make_unique<error>(owner, exception(0x10000 + 1146, "TLX02")); },
         "09000001ff7a0423544c583032"},
        {"auth switch request",
         [](session& owner) { return std::make_unique<auth_switch_request>(owner, "ABCDEFGHIJKLMNOPQRST"); },
         "2c000001fe6d7973716c5f6e61746976655f70617373776f7264004142434445464748494a4b4c4d4e4f505152535400"},
        {"empty", [](session& owner) { return std::make_unique<empty>(owner); },
         "01000001012a000002036465660474657374046475616c046475616c044e616d65044e616d650c2100ffff0000fd0000000000"
         "05000003fe0000020005000004fe00000200"},
        {"warnings", [](session& owner) { return std::make_unique<warnings>(owner); },
         "010000010334000002036465660474657374085761726e696e6773085761726e696e6773054c6576656c054c6576656c0c2100ffff"
         "0000fd000000000032000003036465660474657374085761726e696e6773085761726e696e677304436f646504436f64650c3f00"
         "0b00000003000000000038000004036465660474657374085761726e696e6773085761726e696e6773074d657373616765074d65"
         "73736167650c2100ffff0000fd000000000005000005fe0000020005000006fe00000200"},
        // The document column "details" has no column type and is left out.
        {"field list", [](session& owner) { return std::make_unique<field_list>(owner, "items", ""); },
         "29000001036465660474657374056974656d73056974656d730269640269640c3f000b000000030000000000fb2d000002036465"
         "660474657374056974656d73056974656d73046e616d65046e616d650c2100ffff0000fd0000000000fb2f000003036465660474"
         "657374056974656d73056974656d730570726963650570726963650c3f00160000000500001f0000fb05000004fe00000200"},
        {"field list with a wildcard lists every column",
         [](session& owner) { return std::make_unique<field_list>(owner, "items", "na%"); },
         "29000001036465660474657374056974656d73056974656d730269640269640c3f000b000000030000000000fb2d000002036465"
         "660474657374056974656d73056974656d73046e616d65046e616d650c2100ffff0000fd0000000000fb2f000003036465660474"
         "657374056974656d73056974656d730570726963650570726963650c3f00160000000500001f0000fb05000004fe00000200"},
    };
    for (const auto& c : cases) {
        pointer r = c.make(s);
        // Must come before build_response, because the numbering starts from the request: number 0
        // here makes the first packet 1.
        r->reply_to(request(0));
        r->build_response();
        EXPECT_EQ(hex(r->get_buffer()->bytes()), c.expected) << c.name;
        EXPECT_TRUE(r->done()) << c.name;
    }
}

TEST_F(simple_responses, a_driver_error_is_1105_with_state_tlx01) {
    error r(s, mongocxx::exception(mongocxx::error_code::k_server_error, "lost"));
    r.reply_to(request(0));
    r.build_response();
    const auto packets = tarnelsql::testing::packets_of(r.get_buffer()->bytes());
    ASSERT_EQ(packets.size(), 1u);
    const std::string payload(packets[0].payload.begin(), packets[0].payload.end());
    // 1105 is 0x0451, sent as 51 04; with the leading ff, the # and the five characters of the
    // state that makes 9 bytes.
    EXPECT_EQ(payload.substr(0, 9), "\xff\x51\x04#TLX01");
    EXPECT_NE(payload.find("lost"), std::string::npos);
}

TEST_F(simple_responses, field_list_of_an_unknown_table_raises_before_writing) {
    field_list r(s, "nowhere", "");
    r.reply_to(request(0));
    EXPECT_THROW(r.build_response(), unknown_table);
    EXPECT_TRUE(r.get_buffer()->bytes().empty());
}

TEST_F(simple_responses, numbers_run_on_after_clear) {
    empty r(s);
    r.reply_to(request(7));
    r.build_response();
    // Holding the pointer keeps the first chunk readable after clear, which must switch to a new
    // buffer rather than empty this one.
    auto first = r.get_buffer();
    r.clear();
    EXPECT_NE(r.get_buffer(), first);
    EXPECT_TRUE(r.get_buffer()->bytes().empty());
    // `empty` writes four packets, so after request 7 the next number is 12, or 0c in the header.
    r.get_buffer()->store_eof();
    // The first chunk used 8 to 11.
    EXPECT_EQ(hex(r.get_buffer()->bytes()), "0500000cfe00000200");
    EXPECT_EQ(first->bytes()[3], 8);
}

TEST_F(simple_responses, a_result_without_columns_is_an_error_not_a_packet) {
    // One document without keys: columns are taken from the first document, so there are none to
    // describe.
    internal_documents r(s, documents_t(1));
    // Caught by hand so that the text can be compared as well as the type.
    try {
        r.build_response();
        ADD_FAILURE() << "no error";
    } catch (const not_supported& e) {
        EXPECT_STREQ(e.what(), "A result without any column not supported yet in TarnelSQL");
    }
    EXPECT_TRUE(r.get_buffer()->bytes().empty());
}

}  // namespace
}  // namespace tarnelsql::response
