// Every pipeline the translator prints in tests/golden/**/*.out has stages the stand-in
// reads: run over one document (and one per joined collection), no stage is refused as
// unknown or malformed. What its expressions compute is the evaluator's tests' business.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "bson_read.h"
#include "command_error.h"
#include "pipeline.h"

namespace standin {
namespace {

// The codes of a stage that is unknown or cannot be read, and of a "$group" that is malformed.
const std::set<int32_t> stage_codes = {40323, 40324, 15952, 15955};

// The pipelines of a printed file: each "aggregate([...])" and each member of a union command.
std::vector<document> printed_pipelines(const std::string& text) {
    std::vector<document> out;
    for (size_t at = 0; (at = text.find(".aggregate([", at)) != std::string::npos;) {
        size_t open = text.find('[', at), close = text.find("\n])", open);
        out.push_back(
            document_field(document::from_json("{\"p\": " + text.substr(open, close - open + 2) + "}").get(), "p"));
        at = close;
    }
    for (size_t at = 0; (at = text.find("db.runCommand(", at)) != std::string::npos;) {
        size_t open = text.find('{', at), close = text.find("})", open);
        document command = document::from_json(text.substr(open, close - open + 1));
        bson_iter_t member;
        bson_iter_init_find(&member, command.get(), "aggregation_union");
        bson_iter_t each;
        bson_iter_recurse(&member, &each);
        while (bson_iter_next(&each)) out.push_back(document_field(sub_document(&each, "member").get(), "pipeline"));
        at = close;
    }
    return out;
}

TEST(golden_stages, every_printed_stage_is_read) {
    pipeline_context context;
    context._read = [](const std::string&) { return std::vector<document>{document::from_json("{}")}; };
    context._append = [](const std::string&, std::vector<document>) {};
    int pipelines = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GOLDEN_DIR)) {
        if (entry.path().extension() != ".out") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<document> printed;
        try {
            printed = printed_pipelines(text.str());
        } catch (const std::runtime_error&) {
            continue;  // a "$regex" operand that libbson's JSON reader takes for a value of its own
        }
        for (const document& pipeline : printed) {
            ++pipelines;
            try {
                run_pipeline({document::from_json(R"({"_id": 1})")}, pipeline.get(), context);
            } catch (const command_error& error) {
                EXPECT_FALSE(stage_codes.count(error.code())) << entry.path() << ": " << error.what();
            }
        }
    }
    EXPECT_GT(pipelines, 400) << "no golden pipelines under " << GOLDEN_DIR;
}

}  // namespace
}  // namespace standin
