// The streamed result's document source over a real backend cursor of the stand-in server.
#include <gtest/gtest.h>

#include <string>

#include "bsoncxx/builder.h"
#include "mongocxx/client.h"
#include "mongocxx/instance.h"
#include "mongocxx/pipeline.h"
#include "response/cursor_source.h"
#include "standin_process.h"

namespace tarnelsql {
namespace {

// Builds the JSON that seeds the server: database test, collection t, documents numbered from 0
// and padded with 200 characters each. A comma goes before each document but the first, so a count
// of 0 gives an empty array.
std::string numbered_documents(int count) {
    std::string docs;
    for (int i = 0; i < count; ++i) {
        docs += (i ? "," : "") + std::string("{\"n\": ") + std::to_string(i) + ", \"pad\": \"" + std::string(200, 'x') +
                "\"}";
    }
    return R"({"databases": {"test": {"t": [)" + docs + "]}}}";
}

TEST(cursor_source, yields_every_document_across_batches_then_nothing) {
    mongocxx::instance::current();
    standin::standin_process server(numbered_documents(1500));
    mongocxx::client client(mongocxx::uri(server.uri() + "?serverSelectionTimeoutMS=10000"));
    mongocxx::pipeline stages;
    stages.match(bsoncxx::builder::basic::make_document());
    response::cursor_source source(client["test"]["t"].aggregate(stages));

    int expected = 0;
    while (auto doc = source.next()) {
        // The numbers must come without a gap or repeat, so a document lost or read twice between
        // batches stops the test at once.
        ASSERT_EQ((*doc)["n"].get_int32().value, expected);
        ++expected;
    }
    EXPECT_EQ(expected, 1500);
    // A further call after the end must stay empty.
    EXPECT_FALSE(source.next());
}

}  // namespace
}  // namespace tarnelsql
