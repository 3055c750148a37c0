// No printed pipeline compares a number or a date column with a text constant: MySQL reads the
// text as a number or a date there, where the server would compare a number or a date with a
// text and never find them equal. Every golden output is walked, and the pipelines of the
// generated statement corpus, each against the catalogue it was translated with.
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "exception.h"
#include "query/query.h"
#include "statement_generator.h"

namespace tarnelsql {
namespace {

namespace fs = std::filesystem;

const std::string golden_directory = std::string(TEST_DATA_DIR) + "/golden";

// A document read from JSON text; empty when the text is no JSON document.
class parsed {
public:
    explicit parsed(const std::string& json) {
        bson_error_t error;
        _document = bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()), static_cast<ssize_t>(json.size()),
                                       &error);
    }
    ~parsed() {
        if (_document) bson_destroy(_document);
    }
    parsed(const parsed&) = delete;
    parsed& operator=(const parsed&) = delete;
    const bson_t* get() const { return _document; }
    explicit operator bool() const { return _document != nullptr; }

private:
    bson_t* _document;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_number_or_date(int32_t raw_type) {
    switch (raw_type) {
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DATE_TIME:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128: return true;
        default: return false;
    }
}

// The column names of a schema file that every table holding them types as a number or a date.
std::map<std::string, bool> number_or_date_columns(const fs::path& schema_file) {
    std::map<std::string, bool> columns;
    const parsed schema(read_file(schema_file));
    if (!schema) ADD_FAILURE() << "unreadable schema " << schema_file;
    bson_iter_t it, column, member;
    if (!schema || !bson_iter_init_find(&it, schema.get(), "columns") || !bson_iter_recurse(&it, &column))
        return columns;
    while (bson_iter_next(&column)) {
        std::string name;
        int32_t raw_type = 0;
        if (!bson_iter_recurse(&column, &member)) continue;
        while (bson_iter_next(&member)) {
            const std::string key = bson_iter_key(&member);
            if (key == "raw_column_name" && BSON_ITER_HOLDS_UTF8(&member)) name = bson_iter_utf8(&member, nullptr);
            if (key == "raw_type" && BSON_ITER_HOLDS_INT32(&member)) raw_type = bson_iter_int32(&member);
        }
        for (auto at = name.find("[]"); at != std::string::npos; at = name.find("[]")) name.erase(at, 2);
        const bool typed = is_number_or_date(raw_type);
        const auto found = columns.find(name);
        columns[name] = found == columns.end() ? typed : found->second && typed;
    }
    return columns;
}

// The JSON reader takes "$regex" and "$options" for a regular expression's wrapper, which the
// aggregation operator {"$regex": [value, pattern]} is not: both are read under other keys.
const std::string regex_key = "$regex~";
const std::string options_key = "$options~";

std::string readable(std::string text) {
    for (const std::string key : {"\"$regex\"", "\"$options\""}) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size() + 1))
            text.insert(at + key.size() - 1, "~");
    }
    return text;
}

// Walks one printed pipeline and collects each comparison of a number or date column with a
// text constant, in query operators and in aggregation expressions.
class walker {
public:
    explicit walker(const std::map<std::string, bool>& columns) : _columns(columns) {}

    std::vector<std::string> faults;

    void expression(const bson_iter_t& value) {
        bson_iter_t it;
        if (!(BSON_ITER_HOLDS_DOCUMENT(&value) || BSON_ITER_HOLDS_ARRAY(&value)) || !bson_iter_recurse(&value, &it))
            return;
        const bool document = BSON_ITER_HOLDS_DOCUMENT(&value);
        if (document) range(value);
        while (bson_iter_next(&it)) {
            const std::string key = bson_iter_key(&it);
            if (document && (key == "$match" || key == "$having" || key == "$q") && BSON_ITER_HOLDS_DOCUMENT(&it)) {
                filter(it);
                continue;
            }
            if (document && key == "$selector") {
                bson_iter_t alias;
                if (bson_iter_recurse(&it, &alias))
                    while (bson_iter_next(&alias)) filter(alias);
                continue;
            }
            if (document) operation(key, it);
            expression(it);
        }
    }

private:
    const std::map<std::string, bool>& _columns;

    // A path read by the pipeline ("$c.$name", "$c||name", "name") as a catalogue column that is
    // a number or a date; empty otherwise.
    std::string number_or_date_column(std::string path) const {
        if (path.rfind("$$", 0) == 0) return {};
        if (!path.empty() && path[0] == '$') path.erase(0, 1);
        if (const auto at = path.rfind(".$"); at != std::string::npos) path.erase(0, at + 2);
        if (const auto at = path.rfind("||"); at != std::string::npos) path.erase(0, at + 2);
        const auto found = _columns.find(path);
        return found != _columns.end() && found->second ? path : std::string();
    }

    static bool is_text_constant(const bson_iter_t& v) {
        if (BSON_ITER_HOLDS_UTF8(&v)) return bson_iter_utf8(&v, nullptr)[0] != '$';
        bson_iter_t literal;
        return BSON_ITER_HOLDS_DOCUMENT(&v) && bson_iter_recurse(&v, &literal) &&
               bson_iter_find(&literal, "$literal") && BSON_ITER_HOLDS_UTF8(&literal);
    }

    // The column an aggregation operand reads; empty for anything else.
    std::string operand_column(const bson_iter_t& v) const {
        return BSON_ITER_HOLDS_UTF8(&v) ? number_or_date_column(bson_iter_utf8(&v, nullptr)) : std::string();
    }

    // Iterators stay on the stack: bson_iter_t asks for a 128-byte alignment that a
    // container's storage does not give.
    template <typename Visit>
    static void each_element(const bson_iter_t& array, Visit visit) {
        bson_iter_t it;
        if (BSON_ITER_HOLDS_ARRAY(&array) && bson_iter_recurse(&array, &it))
            while (bson_iter_next(&it)) visit(it);
    }

    // The elements of an array of exactly two.
    static bool two_operands(const bson_iter_t& array, bson_iter_t& first, bson_iter_t& second) {
        bson_iter_t it;
        if (!BSON_ITER_HOLDS_ARRAY(&array) || !bson_iter_recurse(&array, &it) || !bson_iter_next(&it)) return false;
        first = it;
        if (!bson_iter_next(&it)) return false;
        second = it;
        return !bson_iter_next(&it);
    }

    void fault(const std::string& column, const std::string& how) { faults.push_back(column + " " + how); }

    // {"$eq": [a, b]}, {"$in": [a, [...]]}, {"$regex": [a, pattern]}.
    void operation(const std::string& key, const bson_iter_t& v) {
        static const std::vector<std::string> comparisons = {"$eq", "$ne", "$gt", "$gte", "$lt", "$lte", "$cmp"};
        bson_iter_t first;
        bson_iter_t second;
        if (!two_operands(v, first, second)) return;
        const bson_iter_t* operands[2] = {&first, &second};
        if (std::find(comparisons.begin(), comparisons.end(), key) != comparisons.end()) {
            for (int i = 0; i < 2; ++i) {
                const std::string column = operand_column(*operands[i]);
                if (!column.empty() && is_text_constant(*operands[1 - i])) fault(column, key + " with a text");
            }
        } else if (key == "$in" || key == "$nin") {
            const std::string column = operand_column(*operands[0]);
            each_element(*operands[1], [&](const bson_iter_t& element) {
                if (!column.empty() && is_text_constant(element)) fault(column, key + " with a text");
            });
        } else if (key == regex_key) {
            const std::string column = operand_column(*operands[0]);
            if (!column.empty()) fault(column, "matched by a pattern as it stands");
        }
    }

    // A join range {"$value": a, "$gte": low, "$lte": high}.
    void range(const bson_iter_t& document) {
        bson_iter_t it;
        if (!bson_iter_recurse(&document, &it) || !bson_iter_find(&it, "$value")) return;
        const std::string column = operand_column(it);
        if (column.empty()) return;
        bson_iter_recurse(&document, &it);
        while (bson_iter_next(&it))
            if (std::string(bson_iter_key(&it)) != "$value" && is_text_constant(it))
                fault(column, "bounded by a text in a join range");
    }

    // A "$match" filter: query operators keyed by a field, "$and"/"$or"/"$nor", "$expr".
    void filter(const bson_iter_t& document) {
        bson_iter_t it;
        if (!BSON_ITER_HOLDS_DOCUMENT(&document) || !bson_iter_recurse(&document, &it)) return;
        while (bson_iter_next(&it)) {
            const std::string key = bson_iter_key(&it);
            if (key == "$and" || key == "$or" || key == "$nor") {
                each_element(it, [this](const bson_iter_t& member) { filter(member); });
            } else if (key[0] == '$') {
                expression(it);
            } else {
                field(number_or_date_column(key), it);
                expression(it);
            }
        }
    }

    // The query operators on one field: {f: "x"}, {f: /re/}, {f: {"$lt": "x", "$in": [...]}}.
    void field(const std::string& column, const bson_iter_t& v) {
        if (column.empty()) return;
        if (BSON_ITER_HOLDS_UTF8(&v)) return fault(column, "equal to a text");
        if (BSON_ITER_HOLDS_REGEX(&v)) return fault(column, "matched by a pattern as it stands");
        bson_iter_t op;
        if (!BSON_ITER_HOLDS_DOCUMENT(&v) || !bson_iter_recurse(&v, &op)) return;
        while (bson_iter_next(&op)) {
            const std::string key = bson_iter_key(&op);
            if (key == "$not") {
                field(column, op);
            } else if (key == options_key) {
                // The flags of a pattern.
            } else if (key == regex_key) {
                fault(column, "matched by a pattern as it stands");
            } else if (key == "$in" || key == "$nin" || key == "$inBetween") {
                each_element(op, [&](const bson_iter_t& element) {
                    if (BSON_ITER_HOLDS_UTF8(&element)) fault(column, key + " with a text");
                });
            } else if (BSON_ITER_HOLDS_UTF8(&op)) {
                fault(column, key + " with a text");
            }
        }
    }
};

// The faults of every pipeline in a printed text ("db.c.aggregate([...])", "db.runCommand({...})"
// one after another); an unreadable pipeline is a fault too.
std::vector<std::string> walk_printed(const std::string& text, const std::map<std::string, bool>& columns) {
    std::vector<std::string> faults;
    std::size_t at = text.rfind("db.", 0) == 0 ? 0 : text.find("\ndb.");
    while (at != std::string::npos) {
        const std::size_t start = text.find('(', at);
        std::size_t next = text.find("\ndb.", at + 1);
        const std::size_t end = text.rfind(')', next == std::string::npos ? std::string::npos : next);
        if (start == std::string::npos || end == std::string::npos || end < start) {
            faults.push_back("unreadable printed form");
            break;
        }
        const parsed wrapped("{\"pipeline\": " + readable(text.substr(start + 1, end - start - 1)) + "}");
        bson_iter_t root;
        if (!wrapped || !bson_iter_init_find(&root, wrapped.get(), "pipeline")) {
            faults.push_back("unreadable pipeline: " + text.substr(at, 80));
        } else {
            walker w(columns);
            w.expression(root);
            faults.insert(faults.end(), w.faults.begin(), w.faults.end());
        }
        at = next == std::string::npos ? next : next + 1;
    }
    return faults;
}

TEST(text_comparison_walk, the_walker_finds_each_form_of_the_fault) {
    const std::map<std::string, bool> columns = {{"amount", true}, {"date", true}, {"name", false}};
    struct walk_case {
        const char* printed;
        std::size_t faults;
    };
    const std::vector<walk_case> cases = {
        {R"(db.t.aggregate([{"$match": {"amount": "3", "name": "x"}}]))", 1},
        {R"(db.t.aggregate([{"$match": {"date": {"$gte": "2020-01-01", "$in": [1, "a"]}}}]))", 2},
        {R"(db.t.aggregate([{"$match": {"$or": [{"amount": {"$regex": "^1", "$options": "i"}}, {"name": "a"}]}}]))", 1},
        {R"(db.t.aggregate([{"$match": {"$expr": {"$lt": [{"$literal": "9"}, "$amount"]}}}]))", 1},
        {R"(db.t.aggregate([{"$project": {"a": {"$regex": ["$c.$date", "/^2/i"]}, "amount": "$amount"}}]))", 1},
        {R"(db.t.aggregate([{"$join": {"$match": [{"$value": "$date", "$lte": "z"}]}}]))", 1},
        {R"(db.t.aggregate([{"$join": {"$selector": {"c": {"amount": {"$not": {"$eq": "1"}}}}}}]))", 1},
        // A number's text, a text column, and a text that stands for a path are no fault.
        {R"(db.t.aggregate([{"$match": {"$expr": {"$regex": [{"$toString": "$amount"}, "/^1/i"]}}}]))", 0},
        {R"(db.t.aggregate([{"$match": {"name": {"$in": ["a", "b"]}, "amount": {"$gt": 3}}}]))", 0},
        {R"(db.t.aggregate([{"$match": {"$expr": {"$eq": ["$amount", "$name"]}}}]))", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(walk_printed(c.printed, columns).size(), c.faults) << c.printed;
    EXPECT_EQ(walk_printed("db.t.aggregate([{\"$match\": ", columns).size(), 1u);
}

// The area's own schema, or the golden schema.
fs::path schema_of(const fs::path& area) {
    const fs::path own = area / "schema.json";
    return fs::exists(own) ? own : fs::path(golden_directory) / "schema.json";
}

TEST(text_comparison_walk, golden_pipelines_compare_no_number_or_date_column_with_a_text) {
    int walked = 0;
    for (const auto& area : fs::directory_iterator(golden_directory)) {
        if (!area.is_directory()) continue;
        const auto columns = number_or_date_columns(schema_of(area.path()));
        for (const auto& file : fs::directory_iterator(area.path())) {
            if (file.path().extension() != ".out") continue;
            ++walked;
            for (const std::string& fault : walk_printed(read_file(file.path()), columns))
                ADD_FAILURE() << file.path().filename().string() << " in " << area.path().filename().string() << ": "
                              << fault;
        }
    }
    EXPECT_GT(walked, 100);
}

TEST(text_comparison_walk, corpus_pipelines_compare_no_number_or_date_column_with_a_text) {
    const fs::path schema_file = fs::path(golden_directory) / "schema.json";
    const auto columns = number_or_date_columns(schema_file);
    test_session s(schema_file.string());
    test::statement_generator generator(20261218);
    std::vector<std::string> statements;
    for (int i = 0; i < 2000; ++i) statements.push_back(generator.statement());
    for (int i = 0; i < 3000; ++i) statements.push_back(generator.conversion_statement());
    int faults = 0, printed = 0;
    for (const std::string& sql : statements) {
        std::string text;
        s.use_described("test");  // a USE in the corpus holds for its own statement only
        try {
            text = query::query(s, sql, true).to_string();
        } catch (const tarnelsql::exception&) {
            continue;
        }
        ++printed;
        for (const std::string& fault : walk_printed(text, columns))
            if (++faults <= 200) ADD_FAILURE() << fault << "\n  statement: " << sql;
    }
    EXPECT_EQ(faults, 0) << "of " << printed << " printed pipelines";
    EXPECT_GT(printed, 1000);
}

}  // namespace
}  // namespace tarnelsql
