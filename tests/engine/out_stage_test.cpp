// "$out" appends rows to a collection: only an INSERT ... SELECT may carry it, once, as the
// last stage of its final pipeline (the union pipeline of a UNION, never a member). Checked
// on the printed form of every golden case and of every statement of the corpus.
#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "query/query.h"
#include "statement_generator.h"

namespace tarnelsql {
namespace {

namespace fs = boost::filesystem;

const fs::path golden_root = fs::path(TEST_DATA_DIR) / "golden";
// The quotes are part of the key, so a longer name such as "$outer" is not counted.
const std::string out_key = "\"$out\"";

// Binary mode keeps the line ends as they are in the file, which matters because out_fault()
// searches for exact newline sequences.
std::string read_file(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statement of a golden .sql file, without its "-- " lines.
std::string statement_of(const std::string& file_text) {
    std::istringstream lines(file_text);
    std::string line, sql;
    while (std::getline(lines, line)) {
        // Session lines begin with "-- " as well and are dropped here too; this check needs only
        // the statement's text.
        if (line.compare(0, 3, "-- ") == 0 || line == "--") continue;
        sql += line + "\n";
    }
    return sql;
}

// Leading white space and letter case do not matter: "  insert into t" counts. Blank text is
// tested for first, since substr() throws when given npos as its start.
bool is_insert(const std::string& sql) {
    const auto begin = sql.find_first_not_of(" \t\r\n");
    return begin != std::string::npos && boost::algorithm::istarts_with(sql.substr(begin), "INSERT");
}

// The search resumes one character after each hit, so it moves forward every time and ends.
std::size_t count_of(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// What is wrong with the "$out" stages of a printed form; empty when nothing is.
std::string out_fault(const std::string& sql, const std::string& printed) {
    // The checks build on each other: first the number of stages, then the pipeline that holds the
    // one stage, then its place there. The first fault found is the one returned.
    const std::size_t outs = count_of(printed, out_key);
    if (!is_insert(sql)) return outs == 0 ? std::string() : "a statement that is no INSERT writes with \"$out\"";
    if (outs != 1) return "an INSERT ... SELECT with " + std::to_string(outs) + " \"$out\" stages";
    // The final pipeline is the last "db.<collection>.aggregate([" line; its stages are
    // joined by "\n,\n".
    const auto final_start = printed.rfind("\ndb.");
    // Adding 1 steps over the newline, so the text starts at "db.". When no later line begins with
    // "db.", the printed form is a single command and is taken from its start.
    const std::string final_pipeline = printed.substr(final_start == std::string::npos ? 0 : final_start + 1);
    // Exactly one "$out" is left at this point, so not finding it here means that an earlier
    // command carries it.
    if (final_pipeline.find(out_key) == std::string::npos) return "\"$out\" outside the final pipeline";
    const auto separator = final_pipeline.rfind("\n,\n");
    // Both marks are three characters long, so adding 3 lands on the opening brace of the last
    // stage. A pipeline of a single stage has no separator, and its stage starts right after "(["
    // and the newline.
    const auto last_stage = separator == std::string::npos ? final_pipeline.find("([\n") + 3 : separator + 3;
    // The 6 is the length of the brace, the newline and four spaces in front of the key. With the
    // 6 characters of the quoted key, 12 are compared, so "$out" must be the first key of that
    // stage.
    if (final_pipeline.compare(last_stage, 6 + out_key.size(), "{\n    " + out_key) != 0) {
        return "\"$out\" is not the last stage";
    }
    return {};
}

// Tries the checker on handwritten forms, since the two tests below would also pass with a checker
// that never finds a fault.
TEST(out_stage, fault_finder_tells_the_forms_apart) {
    const std::string union_command = "db.runCommand(\n{ \"aggregation_union\" : [ { \"pipeline\" : [ {} ] } ] })\n";
    const std::string out_stage = "{\n    \"$out\" : {\n        \"append\" : \"t\"\n    }\n}\n";
    const std::string project = "{\n    \"$project\" : {\n        \"a\" : \"$a\"\n    }\n}\n";
    struct form {
        std::string sql, printed;
        bool sound;
    };
    // Each fault has a form here: "$out" in a plain SELECT, before another stage, absent from an
    // INSERT, and in the union command instead of the final pipeline. That last one has the right
    // count, so only the search in the final pipeline catches it.
    const std::vector<form> forms = {
        {"SELECT a FROM s", "db.s.aggregate([\n" + project + "])", true},
        {"SELECT a FROM s", "db.s.aggregate([\n" + project + ",\n" + out_stage + "])", false},
        {"INSERT INTO t SELECT a FROM s", "db.s.aggregate([\n" + project + ",\n" + out_stage + "])", true},
        {"INSERT INTO t SELECT a FROM s", "db.s.aggregate([\n" + out_stage + "])", true},
        {"INSERT INTO t SELECT a FROM s", "db.s.aggregate([\n" + out_stage + ",\n" + project + "])", false},
        {"INSERT INTO t SELECT a FROM s", "db.s.aggregate([\n" + project + "])", false},
        {"INSERT INTO t SELECT a FROM s UNION SELECT a FROM s",
         "db.runCommand(\n{ \"pipeline\" : [ { \"$out\" : { \"append\" : \"t\" } } ] })\ndb.u.aggregate([\n" + project +
             "])",
         false},
        {"INSERT INTO t SELECT a FROM s UNION SELECT a FROM s",
         union_command + "db.u.aggregate([\n" + project + ",\n" + out_stage + "])", true},
    };
    for (const auto& f : forms) EXPECT_EQ(out_fault(f.sql, f.printed).empty(), f.sound) << f.sql << "\n" << f.printed;
}

TEST(out_stage, only_an_insert_select_writes_in_the_golden_cases) {
    std::size_t checked = 0, inserts = 0;
    for (fs::recursive_directory_iterator it(golden_root), end; it != end; ++it) {
        if (it->path().extension() != ".sql") continue;
        fs::path printed_file = it->path();
        printed_file.replace_extension(".out");
        // A case that expects an error has no .out file, and so no pipeline to check.
        if (!fs::exists(printed_file)) continue;
        const std::string sql = statement_of(read_file(it->path()));
        const std::string fault = out_fault(sql, read_file(printed_file));
        EXPECT_EQ(fault, "") << printed_file.string();
        ++checked;
        if (is_insert(sql)) ++inserts;
    }
    // The floors keep the test from passing when few files, or hardly any INSERT, were reached.
    EXPECT_GT(checked, 100u);
    EXPECT_GT(inserts, 3u);
}

TEST(out_stage, only_an_insert_select_writes_in_the_corpus) {
    test_session s((golden_root / "schema.json").string());
    // The corpus of statement_corpus_test, and the statement forms that write or lock.
    test::statement_generator generator(20261217);
    std::vector<std::string> statements = {
        "SELECT id FROM sales FOR UPDATE",
        "SELECT id FROM sales LOCK IN SHARE MODE",
        "INSERT INTO stores SELECT id FROM sales FOR UPDATE",
        "INSERT INTO sales_copy SELECT id FROM sales UNION SELECT id FROM customers ORDER BY 1 LIMIT 2",
        "INSERT INTO sales_copy SELECT id FROM sales UNION ALL SELECT 7",
        "INSERT INTO sales_copy SELECT id FROM (SELECT id FROM sales) AS d",
        "INSERT INTO sales_copy SELECT id FROM sales WHERE id IN (SELECT id FROM customers)",
        "INSERT INTO stores (id) SELECT id FROM sales",
        "INSERT INTO stores (id, name) SELECT id, name FROM stores UNION SELECT id, name FROM customers",
        "INSERT INTO stores SELECT * FROM stores",
    };
    // With the ten statements above this makes 2010, and the fixed ones come first.
    for (int i = 0; i < 2000; ++i) statements.push_back(generator.statement());
    std::size_t translated = 0, written = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const std::string& sql = statements[i];
        s.use_described("test");  // a USE in the corpus holds for its own statement only
        // The remainders by 5, 7 and 3 share no factor, so every mix of the three options turns up
        // within 105 statements. Statement 51, for one, has the optimizer off and both other
        // options on, as 51 leaves 1, 2 and 0.
        s.tarnelw_optimizer = i % 5 == 1 ? 0 : 1;
        s.explicit_order = i % 7 == 2 ? 1 : 0;
        s.group_first = i % 3 == 0 ? 1 : 0;
        std::string printed;
        try {
            const query::query statement(s, sql, true);
            printed = statement.to_string();
        } catch (const std::exception&) {
            continue;  // a refusal writes nothing
        }
        // Counted only after to_string() has returned, so a statement refused while it is
        // translated or printed is in neither count.
        ++translated;
        if (is_insert(sql)) ++written;
        const std::string fault = out_fault(sql, printed);
        EXPECT_EQ(fault, "") << sql << "\n" << printed;
    }
    // Refusals are skipped silently, so these floors make sure that enough statements, and enough
    // INSERTs among them, got as far as the check.
    EXPECT_GT(translated, 200u);
    EXPECT_GT(written, 10u) << "of " << translated;
}

}  // namespace
}  // namespace tarnelsql
