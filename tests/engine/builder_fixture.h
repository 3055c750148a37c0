#pragma once
// Statements parsed by the real engine over a small catalogue, with a stage picker, a
// projected-name map filled as a pipeline fills it, and a bare stage whose builders the
// tests call directly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../common/test_session.h"
#include "bsoncxx/builder.h"
#include "exception.h"
#include "json.h"
#include "projected.h"
#include "query/query.h"
#include "query/tree.h"
#include "schema/mock_schema.h"
#include "stage/picker.h"
#include "stage/stage.h"
#include "utils/text.h"

namespace tarnelsql::builder_test {

// A statement and the text a builder gives for it.
struct text_case {
    std::string sql;
    std::string expected;
};

// `value` where no argument is NULL: {"$cond": [{"$lte": [tested, null]}, null, value]}, the
// form of the text functions whose operator makes an empty text of NULL.
inline std::string null_or(const std::string& tested, const std::string& value) {
    return R"({ "$cond" : [ { "$lte" : [ )" + tested + R"(, null ] }, null, )" + value + " ] }";
}

// The line the translator prints for a failed statement.
inline std::string error_line(const std::function<void()>& run) {
    try {
        run();
    } catch (const tarnelsql::exception& e) {
        return e.to_string();
    } catch (const std::exception& e) {
        return std::string("EXCEPTION: ") + e.what();
    }
    return "no error";
}

// f: the fact table (most rows); d and e: dimensions; o: orders with an array of items.
inline const char* catalogue_json = R"({
  "columns": [
    {"raw_type": 16, "raw_column_name": "a", "table_name": "f", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "b", "table_name": "f", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "c", "table_name": "f", "table_schema": "test"},
    {"raw_type": 1, "raw_column_name": "price", "table_name": "f", "table_schema": "test"},
    {"raw_type": 2, "raw_column_name": "s", "table_name": "f", "table_schema": "test"},
    {"raw_type": 9, "raw_column_name": "dt", "table_name": "f", "table_schema": "test"},
    {"raw_type": 8, "raw_column_name": "flag", "table_name": "f", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "d_id", "table_name": "f", "table_schema": "test"},
    {"raw_type": 2, "raw_column_name": "$where", "table_name": "f", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "id", "table_name": "d", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "x", "table_name": "d", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "e_id", "table_name": "d", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "id", "table_name": "e", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "y", "table_name": "e", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "id", "table_name": "o", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "total", "table_name": "o", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "items[].qty", "table_name": "o", "table_schema": "test"},
    {"raw_type": 1, "raw_column_name": "items[].price", "table_name": "o", "table_schema": "test"},
    {"raw_type": 2, "raw_column_name": "items[].tags[]", "table_name": "o", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "u", "table_name": "g", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "v", "table_name": "g", "table_schema": "test"}
  ],
  "tables": [
    {"table_rows": 1000000, "table_name": "f", "table_schema": "test"},
    {"table_rows": 1000, "table_name": "d", "table_schema": "test"},
    {"table_rows": 100, "table_name": "e", "table_schema": "test"},
    {"table_rows": 5000, "table_name": "o", "table_schema": "test"},
    {"table_rows": 10, "table_name": "g", "table_schema": "test"}
  ]
})";

// A stage with no document of its own: the tests call its builders.
class bare_stage final : public stage::stage {
public:
    bare_stage(tarnelsql::stage::step step, const query::tree& tree, tarnelsql::stage::picker& picker,
               projected& projected)
        : tarnelsql::stage::stage(step, tree, picker, projected) {}
    bare_stage& build() override { return *this; }
    void append_to(mongocxx::pipeline&) override {}
    bool projection_expr() const { return _projection_expr; }
    int build_expr_level() const { return _build_expr_level; }
};

inline std::string one_line(bsoncxx::document::view view) { return utils::oneline(to_json(view)); }

class builder_fixture : public ::testing::Test {
protected:
    builder_fixture() {
        std::istringstream json(catalogue_json);
        s = std::make_unique<test_session>(std::make_shared<schema::mock_schema>(json));
    }

    // Parses `sql` and readies picker, map and stage for its first SELECT.
    const query::tree& parse(const std::string& sql, bool group_first = false) {
        stmt.reset();
        stmt = std::make_unique<query::query>(*s, sql, false);
        const query::tree& unit = stmt->get_tree();
        const query::tree& t = unit._trees.empty() ? unit : unit._trees.front();
        names = projected();
        // As a pipeline does before its first stage: every field under its path.
        for (const auto& [key, atom] : t._atoms) {
            if (atom.expression->is_field()) names.project_as(*atom.expression, atom.expression->get_field_name());
        }
        names.mark_available();
        pick = std::make_unique<stage::picker>(t, group_first);
        return t;
    }

    // The WHERE conjunction as the match stage of `step` writes it.
    std::string where(const std::string& sql, stage::step step = stage::step::early_match) {
        const query::tree& t = parse(sql);
        query::expr::exprs conditions;
        for (const auto& f : t._filters) conditions.push_back(f.expression());
        bare_stage st(step, t, *pick, names);
        bsoncxx::builder::basic::document doc;
        st.append_and_present(doc, conditions);
        return one_line(doc.view());
    }

    // The first select item built by a stage of `step`.
    std::string item(const std::string& sql, stage::step step = stage::step::project) {
        return one_line(item_document(sql, step).view());
    }

    bsoncxx::document::value item_document(const std::string& sql, stage::step step = stage::step::project) {
        const query::tree& t = parse(sql);
        bare_stage st(step, t, *pick, names);
        bsoncxx::builder::basic::document doc;
        st.build_expr(doc, *t._select_list.front().expression);
        return doc.extract();
    }

    std::unique_ptr<test_session> s;
    std::unique_ptr<query::query> stmt;
    projected names;
    std::unique_ptr<stage::picker> pick;
};

}  // namespace tarnelsql::builder_test
