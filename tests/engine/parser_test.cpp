/*
 * Feeds statements to the parser and checks what get_lex() returns or throws, then how parsers
 * alive at the same time affect each other. Parsers on one thread share one THD, and only the
 * latest parse can be read through get_thd(); another thread gets a context of its own between
 * init_thread() and end_thread(). The last tests watch the side effects: what reaches the log, and
 * how much memory stays resident after many parses. The engine must be running before the first
 * parser is used, which the test program's global environment sees to.
 */
#include "mysql/parser.h"

#include <easylogging++.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "exception.h"
#include "mysql/library.h"

namespace {

using tarnelsql::mysql::parser;

// The refused statement follows this text unshortened, so the expected line is built by appending
// it.
const std::string syntax_message =
    "You have an error in your SQL syntax: check the manual that corresponds to your TarnelSQL server "
    "version for the right syntax to use: ";

struct parse_case {
    std::string sql;
    bool parses;
    // The refusal's line when it is not the syntax error.
    std::string error = {};
};

const std::string empty_query = "ERROR 1065 (42000): Query was empty";

// The length 17 counts 8 characters, the zero byte and 8 more. Without it the string would end at
// the zero byte and be the valid SELECT 1.
const parse_case parse_cases[] = {
    {"SELECT a, b FROM t WHERE a > 1 ORDER BY b", true},
    {"  SELECT 1 ;  ", true},
    {"select x.a from db1.x join y on x.id = y.id group by x.a having count(*) > 2 limit 3", true},
    // Unqualified names, SHOW TABLES and unknown functions need the current database.
    {"SELECT * FROM t", true},
    {"SHOW TABLES", true},
    {"SELECT f(1)", true},
    {"SELECT 'é' AS `ö`", true},
    {"INSERT INTO t SELECT * FROM u", true},
    {"SET @x = 5", true},
    {"CREATE PROCEDURE p() BEGIN SELECT 1; END", true},
    {"SELEC a FROM t", false},
    {"", false, empty_query},
    {";", false, empty_query},
    {" /* only a comment */ ", false, empty_query},
    {"SELECT 1; SELECT 2", false},  // one statement at a time
    {std::string("SELECT 1\0 garbage", 17), false},
    {"SELECT ?", false},
    {"SELECT 1 /* unterminated", false},
    {"SELECT a->'$.x' FROM t", false},
    {"CREATE PROCEDURE p() BEGIN SELEC 1; END", false},
    {"SELECT ((((((((((((((((((((1))))))))))))))))))))", true},
};

TEST(parser, parses_or_refuses_each_statement) {
    for (const auto& c : parse_cases) {
        parser p("test");
        if (c.parses) {
            EXPECT_NE(p.get_lex(c.sql), nullptr) << c.sql;
            EXPECT_NE(p.get_thd(), nullptr);
            continue;
        }
        try {
            p.get_lex(c.sql);
            // Reached only when get_lex() did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "parsed: " << c.sql;
        } catch (const tarnelsql::exception& e) {
            EXPECT_EQ(e.to_string(), c.error.empty() ? "ERROR 1064 (TLX13): " + syntax_message + c.sql : c.error);
        }
    }
}

TEST(parser, next_statement_parses_after_a_syntax_error) {
    {
        parser p("test");
        EXPECT_THROW(p.get_lex("SELECT FROM WHERE"), tarnelsql::parse_error);
        // The same parser parses again too.
        EXPECT_NE(p.get_lex("SELECT 1"), nullptr);
    }
    // Made after the first parser has been destroyed, so this covers recovery across parsers as
    // well as within one.
    parser next("test");
    EXPECT_NE(next.get_lex("SELECT a FROM t"), nullptr);
}

TEST(parser, statements_in_a_row_share_the_thread_context_and_the_latest_parse_is_readable) {
    parser first("test");
    first.get_lex("SELECT 1");
    THD* const context = first.get_thd();
    parser second("shop");
    second.get_lex("SELECT 2");
    // The context is shared, but the second parse has displaced the first: the first parser now
    // reports that it is not current and hands out null instead of a context holding another
    // statement.
    EXPECT_EQ(second.get_thd(), context);
    EXPECT_FALSE(first.is_current());
    EXPECT_EQ(first.get_thd(), nullptr);
    // Parsers alive side by side on one thread, used and ended in any order.
    EXPECT_NE(first.get_lex("SELECT 3 FROM t"), nullptr);
    // Parsing again makes the first parser current and displaces the second in turn.
    EXPECT_TRUE(first.is_current());
    EXPECT_FALSE(second.is_current());
    {
        parser third("test");
        EXPECT_THROW(third.get_lex("SELECT (("), tarnelsql::parse_error);
        // A parse that fails displaces the earlier one just as a successful one does.
        EXPECT_FALSE(first.is_current());
    }
    EXPECT_NE(second.get_lex("SHOW TABLES"), nullptr);
    EXPECT_EQ(second.get_thd(), context);
}

TEST(parser, parses_on_another_thread_with_a_context_of_its_own) {
    parser here("test");
    here.get_lex("SELECT 1");
    bool parsed = false;
    THD* other = nullptr;
    std::thread worker([&] {
        // The thread must be set up before its first parser, and the inner braces destroy that
        // parser before end_thread() runs.
        tarnelsql::mysql::library::init_thread();
        {
            parser p("test");
            parsed = p.get_lex("SELECT a FROM t") != nullptr;
            other = p.get_thd();
            // This thread's parse is not readable there.
            EXPECT_EQ(here.get_thd(), nullptr);
        }
        tarnelsql::mysql::library::end_thread();
    });
    // The worker writes plain variables captured by reference, so they may be read only after the
    // join.
    worker.join();
    EXPECT_TRUE(parsed);
    // Only the addresses are compared; the worker has already ended its thread's use of the
    // engine, so its context must not be dereferenced here.
    EXPECT_NE(other, here.get_thd());
    // The other thread's statements left this thread's parse alone.
    EXPECT_TRUE(here.is_current());
}

class log_capture : public el::LogDispatchCallback {
public:
    // The logging library creates the callback object from its type, so the test has no instance
    // to ask; a static list gives both sides the same lines.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }

protected:
    void handle(const el::LogDispatchData* data) override { lines().push_back(data->logMessage()->message()); }
};

TEST(parser, log_lines_hide_passwords) {
    el::Helpers::installLogDispatchCallback<log_capture>("log_capture");
    log_capture::lines().clear();
    const std::string statements[] = {
        "CREATE USER bob IDENTIFIED BY 'secret1'",
        "GRANT ALL ON *.* TO bob IDENTIFIED BY 'secret2' garbage (",
        "SET PASSWORD FOR bob = PASSWORD('secret3')",
    };
    // Whether a statement parses does not matter here, so syntax errors are dropped; the second
    // one is broken on purpose to bring out the warning.
    for (const auto& sql : statements) {
        parser p("test");
        try {
            p.get_lex(sql);
        } catch (const tarnelsql::parse_error&) {
        }
    }
    el::Helpers::uninstallLogDispatchCallback<log_capture>("log_capture");

    // The warning shows that lines were captured at all; with an empty list the search for
    // passwords would pass without having looked at anything.
    bool warned = false;
    for (const auto& line : log_capture::lines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        warned |= line.rfind("Failed to create parse tree for GRANT ALL", 0) == 0;
    }
    EXPECT_TRUE(warned);
}

// The second field of statm is the resident size in pages. With pages of 4096 bytes, 1000 pages
// give 4,096,000.
size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Takes the four statements in turn, so 1000 rounds run each 250 times, the syntax error included:
// the failing path must free its memory too.
void parse_many(int count) {
    const std::string statements[] = {
        "SELECT a, SUM(b) FROM t JOIN u ON t.id = u.id WHERE c LIKE 'x%' GROUP BY a ORDER BY 2 LIMIT 10",
        "SELEC broken",
        "CREATE PROCEDURE p() BEGIN SELECT 1; END",
        "SELECT * FROM (SELECT a FROM t UNION ALL SELECT b FROM u) d",
    };
    for (int i = 0; i < count; ++i) {
        parser p("test");
        try {
            p.get_lex(statements[i % 4]);
        } catch (const tarnelsql::parse_error&) {
        }
    }
}

TEST(parser, thousand_statements_keep_memory_flat) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
#endif
    // A warm-up, so that memory the engine and the allocator take once and keep is already in the
    // first reading.
    parse_many(200);
    const size_t before = resident_bytes();
    // The 2 MiB allowed below come to about 2 kB for each of these 1000 statements, while a leak
    // of 20 kB each would add some 20 MB.
    parse_many(1000);
    const size_t after = resident_bytes();
    // A leaked thread context alone is tens of kilobytes per statement.
    EXPECT_LT(after, before + 2 * 1024 * 1024) << "before " << before << ", after " << after;
}

}  // namespace
