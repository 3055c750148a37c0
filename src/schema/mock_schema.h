#pragma once
// The translator's catalogue, filled once from its JSON schema file:
//   {"columns": [{"raw_type", "raw_column_name", "table_name", "table_schema"}, ...],
//    "tables":  [{"table_rows", "table_name", "table_schema"}, ...]}
#include <boost/property_tree/ptree_fwd.hpp>
#include <istream>
#include <stdexcept>
#include <string>

#include "schema/schema.h"

namespace tarnelsql {
namespace schema {

// A schema file that cannot be read or does not describe a catalogue; the message names
// the file and the fault.
class file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class mock_schema : public schema {
public:
    // An empty file name gives an empty catalogue.
    explicit mock_schema(const std::string& filename);
    explicit mock_schema(std::istream& json);
    explicit mock_schema(const boost::property_tree::ptree& tree);

private:
    // `origin` starts every error message ("schema file \"x.json\"").
    void from_ptree(const boost::property_tree::ptree& tree, const std::string& origin);
};

}  // namespace schema
}  // namespace tarnelsql
