#pragma once
// One statement's parse on the embedded engine: an embedded connection and its thread context,
// made, used and destroyed on one thread. The parsed statement lives as long as the parser.
#include <string>

struct st_mysql;
class THD;
struct LEX;

namespace tarnelsql::mysql {

class parser {
public:
    // A connection whose current database is `db` (a database the engine need not know); the
    // empty text means none, and a statement naming a table without its database raises
    // no_database_selected.
    explicit parser(std::string db);
    ~parser();
    parser(const parser&) = delete;
    parser& operator=(const parser&) = delete;

    // Parses one statement; throws parse_error when it does not parse. A further call parses
    // anew and ends the previous parsed statement.
    LEX* get_lex(const std::string& sql);
    THD* get_thd() const { return _thd; }
    // The client capability flags the connection is opened with.
    unsigned long get_client_flag() const;

private:
    void prepare(const std::string& sql);
    void parse(const std::string& sql);
    void make_current();
    void end_statement();

    std::string _db;
    st_mysql* _mysql = nullptr;
    THD* _thd = nullptr;
    bool _parsed = false;
};

}  // namespace tarnelsql::mysql
