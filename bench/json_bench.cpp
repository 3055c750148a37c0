// Rendering a printed pipeline: to_json runs once per stage of every translated statement.
#include <benchmark/benchmark.h>

#include <string>

#include "bsoncxx/builder.h"
#include "json.h"
#include "mongocxx/pipeline.h"

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// 50 stages of the kinds a join-and-group statement produces.
mongocxx::pipeline fifty_stages() {
    mongocxx::pipeline p;
    // Ten rounds of five stages (match, join, group, sort, project) make the fifty.
    for (int i = 0; i < 10; ++i) {
        // Mixes fractional numbers with a regular expression, so the rendering meets more than
        // plain strings.
        p.match(make_document(kvp("price", [](sub_document d) { d.append(kvp("$gte", 10.5), kvp("$lt", 1234567.89)); }),
                              kvp("name", bsoncxx::types::b_regex("^a.*b$", "i"))));
        // The round number is captured by value and gives the names dim0 to dim9; the array inside
        // mixes strings with a 64-bit integer.
        p.append_stage(make_document(kvp("$join", [i](sub_document j) {
            j.append(kvp("from", "dim" + std::to_string(i)),
                     kvp("on", [](sub_array a) { a.append("$fact.key", "$dim.key", 1L); }));
        })));
        p.group(make_document(kvp("_id", [](sub_document id) { id.append(kvp("a", "$a"), kvp("b", "$b")); }),
                              kvp("s", [](sub_document s) { s.append(kvp("$sum", "$x")); })));
        p.sort(make_document(kvp("s", -1), kvp("_id.a", 1)));
        p.project(make_document(kvp("_0000", "$_id.a"), kvp("_0001", "$s"), kvp("_id", 0)));
    }
    return p;
}

void render_fifty_stage_pipeline(benchmark::State& state) {
    // Built once, outside the timed loop, so that only the rendering is measured.
    const mongocxx::pipeline p = fifty_stages();
    for (auto _ : state) {
        // A fresh string each round keeps the cost of growing the output in the measurement, along
        // with the separators.
        std::string out;
        for (const auto& stage : p.view_array()) {
            out += tarnelsql::to_json(stage.get_document().value);
            out += ",\n";
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(render_fifty_stage_pipeline)->Unit(benchmark::kMicrosecond);

}  // namespace
