/*
 * Runs a streamed result over a fake cursor and checks the packets it hands out chunk by chunk.
 * The fixture's stream() builds a chunk, records its size, packets and done flag, clears the
 * buffer and repeats until the result says it is done; the tests then look only at the recorded
 * chunks. Across chunk borders the rows must stay complete and in order and the packet numbers
 * must run on, and the result must end with either an EOF or an error packet.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "fake_cursor.h"
#include "response_fixture.h"

namespace tarnelsql::response {
namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using tarnelsql::testing::cells_of;
using tarnelsql::testing::fake_cursor;
using tarnelsql::testing::is_eof;
using tarnelsql::testing::is_err;
using tarnelsql::testing::listed_columns;
using tarnelsql::testing::packet;
using tarnelsql::testing::packets_of;
using tarnelsql::testing::request;

// Documents {n: i, pad: 990 characters}: rows of about 1000 bytes.
documents_t numbered_rows(int count) {
    documents_t docs;
    for (int i = 0; i < count; ++i) docs.push_back(make_document(kvp("n", i), kvp("pad", std::string(990, 'x'))));
    return docs;
}

// What one round of building left in the buffer. The size includes the packet headers, so it can
// be compared with the buffering threshold.
struct chunk {
    std::size_t size;
    std::vector<packet> packets;
    bool done;
};

class streamed_result : public tarnelsql::testing::response_test {
protected:
    // Every chunk of the result, as the session would ask for them.
    std::vector<chunk> stream(int rows, std::optional<std::size_t> fail_at = std::nullopt) {
        listed_columns r(s, std::make_unique<fake_cursor>(numbered_rows(rows), fail_at),
                         {{"n", "n", bsoncxx::type::k_int32}, {"pad", "pad", bsoncxx::type::k_utf8}});
        // The request carries number 0, so the reply's first packet is number 1, where
        // expect_numbers_run_on starts.
        r.reply_to(request(0));
        std::vector<chunk> chunks;
        // Bounded: a result that never ends fails instead of hanging.
        for (int i = 0; i < 100 && (chunks.empty() || !chunks.back().done); ++i) {
            r.build_response();
            const auto& bytes = r.get_buffer()->bytes();
            chunks.push_back({bytes.size(), packets_of(bytes), r.done()});
            // Size, packets and done flag are taken before the buffer is emptied for the next
            // round.
            r.clear();
        }
        return chunks;
    }

    // The rows' first cells, in order, across all chunks.
    static std::vector<int> row_numbers(const std::vector<chunk>& chunks) {
        std::vector<int> out;
        // Rows are told from other packets by size: the padding alone is 990 bytes, and the column
        // definitions, EOF and error packets stay far below 900.
        for (const auto& c : chunks)
            for (const auto& p : c.packets)
                if (p.payload.size() > 900) out.push_back(std::stoi(*cells_of(p.payload).at(0)));
        return out;
    }

    static void expect_numbers_run_on(const std::vector<chunk>& chunks) {
        // Packet numbers are one byte wide, so the running count is cut to match: the 256th packet
        // would carry 0 and the 257th 1.
        int expected = 1;
        for (const auto& c : chunks)
            for (const auto& p : c.packets) EXPECT_EQ(p.seq, static_cast<uint8_t>(expected++));
    }
};

TEST_F(streamed_result, without_documents_is_one_chunk) {
    const auto chunks = stream(0);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].packets.size(), 5u);  // count, 2 definitions, EOF, EOF
    EXPECT_EQ(chunks[0].packets[0].payload, std::vector<uint8_t>{2});
    EXPECT_TRUE(is_eof(chunks[0].packets[3]));
    EXPECT_TRUE(is_eof(chunks[0].packets[4]));
    EXPECT_TRUE(chunks[0].done);
    expect_numbers_run_on(chunks);
}

TEST_F(streamed_result, fills_chunks_to_the_threshold_and_numbers_on) {
    const auto chunks = stream(200);
    ASSERT_GE(chunks.size(), 3u);
    // The last chunk is left out, as it holds whatever remains and may be below the threshold.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
        EXPECT_FALSE(chunks[i].done);
        // Full, but by no more than one row.
        EXPECT_GE(chunks[i].size, response::buffered_size);
        // Without its last row and that row's 4-byte header the chunk must be below the threshold,
        // so it was closed by the first row that reached it.
        EXPECT_LT(chunks[i].size - chunks[i].packets.back().payload.size() - 4, response::buffered_size);
        EXPECT_FALSE(is_eof(chunks[i].packets.back()));
    }
    // Later chunks start directly with a row.
    EXPECT_GT(chunks[1].packets.front().payload.size(), 900u);
    EXPECT_TRUE(chunks.back().done);
    EXPECT_TRUE(is_eof(chunks.back().packets.back()));

    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[i] = i;
    EXPECT_EQ(row_numbers(chunks), expected);
    expect_numbers_run_on(chunks);
}

TEST_F(streamed_result, ending_as_the_chunk_fills_closes_that_chunk) {
    const auto probe = stream(200);
    // The row count of a full chunk is measured, so the test follows a changed threshold. The
    // second run offers exactly that many rows: the documents run out just as the chunk fills, and
    // the closing EOF must still go into it, not into a second chunk.
    const int first_chunk_rows = static_cast<int>(row_numbers({probe[0]}).size());

    const auto chunks = stream(first_chunk_rows);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].done);
    EXPECT_TRUE(is_eof(chunks[0].packets.back()));
    EXPECT_EQ(static_cast<int>(row_numbers(chunks).size()), first_chunk_rows);
}

TEST_F(streamed_result, a_backend_error_ends_the_result_after_the_rows_sent) {
    const std::size_t fail_at = 100;  // in the second chunk
    const auto chunks = stream(200, fail_at);
    ASSERT_GE(chunks.size(), 2u);
    const auto& last = chunks.back();
    EXPECT_TRUE(last.done);
    ASSERT_TRUE(is_err(last.packets.back()));
    const std::string err(last.packets.back().payload.begin(), last.packets.back().payload.end());
    // After the 0xff marker comes the error code, low byte first: 0x51 0x04 is 0x0451, or 1105.
    // Then follow '#' and the five-character state, nine bytes in all.
    EXPECT_EQ(err.substr(0, 9), "\xff\x51\x04#TLX01");
    // The EOF after the column definitions went out in the first chunk, so an EOF here would
    // wrongly close the rows beside the error.
    for (const auto& p : last.packets) EXPECT_FALSE(is_eof(p));

    std::vector<int> expected(fail_at);
    for (std::size_t i = 0; i < fail_at; ++i) expected[i] = static_cast<int>(i);
    EXPECT_EQ(row_numbers(chunks), expected);
    expect_numbers_run_on(chunks);
}

TEST_F(streamed_result, a_backend_error_before_the_first_row) {
    const auto chunks = stream(10, 0);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].packets.size(), 5u);  // count, 2 definitions, EOF, ERR
    EXPECT_TRUE(is_err(chunks[0].packets.back()));
    EXPECT_TRUE(chunks[0].done);
}

TEST_F(streamed_result, without_a_statement_the_columns_are_an_error) {
    // Unlike the result in stream(), this one is given no column list and has no statement to take
    // one from.
    cursored r(s, std::make_unique<fake_cursor>(numbered_rows(1)));
    EXPECT_THROW(r.build_response(), not_supported);
}

}  // namespace
}  // namespace tarnelsql::response
