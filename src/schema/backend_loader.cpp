// The gateway's catalogue loader, over the backend's information-schema collections.
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "bsoncxx/builder.h"
#include "bsoncxx/json.h"
#include "log.h"
#include "schema/schema.h"

namespace tarnelsql {
namespace schema {
namespace {

using bsoncxx::builder::basic::kvp;

// Goes in front of "columns" and "tables" to make a collection name; its dots are part of that
// name, not a path into nested objects.
const std::string prefix = "system.information_schema.";
// The largest code one byte holds: bsoncxx::type is one byte wide, so the cast in initialize()
// would turn 256 into 0.
constexpr int max_raw_type = 255;

// For error lines; a document that cannot be written as JSON (invalid UTF-8) must not throw
// from the handler that reports it.
std::string text_of(bsoncxx::document::view doc) {
    try {
        return bsoncxx::to_json(doc, bsoncxx::ExtendedJsonMode::k_legacy);
    } catch (const std::exception&) {
        return "(a document that cannot be written as JSON)";
    }
}

// Each field with 1, then "_id" with 0.
bsoncxx::document::value build_projection(const std::unordered_set<std::string>& fields) {
    bsoncxx::builder::basic::document projection;
    for (const auto& field : fields) projection.append(kvp(field, 1));
    // MongoDB returns "_id" unless it is switched off by name.
    projection.append(kvp("_id", 0));
    return projection.extract();
}

// The element points into `doc` and is good only while that document lives. The type must match
// exactly, without conversion between number types: a count stored as int32 fails where int64 is
// asked for.
bsoncxx::document::element get_element(bsoncxx::document::view doc, const std::string& key, bsoncxx::type type) {
    const auto element = doc[key];
    if (!element) throw std::runtime_error("Cannot find " + key + " in document " + text_of(doc));
    if (element.type() != type) {
        throw std::runtime_error("element " + key + " should be of type " + bsoncxx::to_string(type) + " but " +
                                 bsoncxx::to_string(element.type()) + " detected, in document " + text_of(doc));
    }
    return element;
}

// Copies the text out, so it outlives the document that the cursor moves past.
std::string get_text(bsoncxx::document::view doc, const std::string& key) {
    return std::string(get_element(doc, key, bsoncxx::type::k_utf8).get_utf8().value);
}

}  // namespace

// Builds a whole catalogue from two queries and puts it in place at the end. A malformed record is
// logged and skipped, while a failing query or cursor throws out of the function and leaves the
// old catalogue as it was.
void schema::initialize(mongocxx::database db) {
    LOG(INFO) << "Refreshing information schema...";
    // Filled apart: a read that fails half-way must not leave a half-emptied catalogue.
    schema fresh;

    mongocxx::options::find columns_options;
    columns_options.projection(build_projection({"table_schema", "table_name", "raw_column_name", "raw_type"}));
    LOG(DEBUG) << "db." << prefix
               << "columns.find({}, {table_schema:1, table_name:1, raw_column_name:1, raw_type:1, _id: 0})";
    // The empty filter reads every record. No sort is asked for, so the order in which the backend
    // returns them becomes the column order that add_column() keeps.
    auto columns = db[prefix + "columns"].find(bsoncxx::document::view(), columns_options);
    for (const auto& doc : columns) {
        // Inside the loop, so that a bad record costs one column. Advancing the cursor happens
        // outside it, so a read error is not taken for a bad record.
        try {
            const int raw_type = get_element(doc, "raw_type", bsoncxx::type::k_int32).get_int32().value;
            if (raw_type > max_raw_type) {
                throw std::runtime_error("value of raw_type must not be more than " + std::to_string(max_raw_type) +
                                         ", but it is " + std::to_string(raw_type) + " in document " + text_of(doc));
            }
            if (raw_type < 0) {
                throw std::runtime_error("value of raw_type must not be less than 0, but it is " +
                                         std::to_string(raw_type) + " in document " + text_of(doc));
            }
            const std::string column_name = get_text(doc, "raw_column_name");
            const std::string table = get_text(doc, "table_name");
            const std::string database = get_text(doc, "table_schema");
            // Comes after all the reads and checks, so a record that lacks a field adds nothing.
            fresh.add_column(database, table, column_name, static_cast<bsoncxx::type>(raw_type));
        } catch (const std::exception& e) {
            LOG(ERROR) << "Unable to add metadata column from " << text_of(doc) << ": " << e.what()
                       << "(collection invalid?)";
        }
    }

    mongocxx::options::find tables_options;
    tables_options.projection(build_projection({"table_schema", "table_name", "table_rows"}));
    LOG(DEBUG) << "db." << prefix << "tables.find({}, {table_schema:1, table_name:1, table_rows:1, _id: 0})";
    auto table_cursor = db[prefix + "tables"].find(bsoncxx::document::view(), tables_options);
    for (const auto& doc : table_cursor) {
        try {
            const int64_t rows = get_element(doc, "table_rows", bsoncxx::type::k_int64).get_int64().value;
            // A negative count would wrap to a huge one and make the table the fact table.
            if (rows < 0) throw std::runtime_error("value of table_rows is negative: " + std::to_string(rows));
            const std::string table = get_text(doc, "table_name");
            const std::string database = get_text(doc, "table_schema");
            // Creates the table if no column record named it. A table without a usable record here
            // keeps a count of 0.
            fresh.set_collection_size(database, table, static_cast<std::size_t>(rows));
        } catch (const std::exception& e) {
            LOG(ERROR) << "Unable to find collection size from " << text_of(doc) << ": " << e.what();
        }
    }

    // Reached only when both cursors were read to their end. Tables gone from the backend
    // disappear here, and references that columns() gave out earlier must not be used afterwards.
    _dbs = std::move(fresh._dbs);
}

}  // namespace schema
}  // namespace tarnelsql
