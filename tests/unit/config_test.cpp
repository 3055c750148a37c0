/*
 * Checks the settings a config gives out, either built in or taken from command-line words, and
 * its registry of open sessions. The option cases go through parsed(), which turns words into
 * args, and then read the database, time limits and connection string back from the config. The
 * registry cases share a fixture that registers bare addresses and reads them back through
 * collect().
 */
#include <gtest/gtest.h>
#include <mongoc/mongoc.h>

#include <algorithm>

#include "config.h"
#include "stream_capture.h"

namespace tarnelsql {
namespace {

using tarnelsql::testing::scratch_dir;

// The program name goes in before the pointers are taken, because argv borrows from words and an
// insertion afterwards could leave it dangling.
args parsed(std::vector<std::string> words) {
    words.insert(words.begin(), "tarnelsql");
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    args a;
    a.parse(static_cast<int>(argv.size()), argv.data());
    return a;
}

// The registry only keeps addresses; these stand in for live sessions.
struct registry : ::testing::Test {
    // No session object exists in a slot, so the address may be stored and compared but no member
    // may be read through it.
    session* at(int i) { return reinterpret_cast<session*>(&slots[i]); }
    std::vector<uintptr_t> addresses() {
        std::vector<uintptr_t> list;
        for (const process& row : cfg.collect([](const session& s) {
                 process row{};
                 row.id = reinterpret_cast<uintptr_t>(&s);
                 return row;
             }))
            list.push_back(row.id);
        return list;
    }
    // Slots lie in one array, so a higher index means a higher address; the ordering test relies
    // on this.
    alignas(64) char slots[4][64];
    config cfg;
};

TEST(config, translator_configuration) {
    config cfg;
    EXPECT_EQ(cfg.database(), "");
    EXPECT_EQ(cfg.get_root_pwhash(), "");
    EXPECT_EQ(cfg.default_max_time_ms(), std::chrono::milliseconds(100000));
    EXPECT_EQ(cfg.get_uri().to_string(), "mongodb://localhost:27117");
}

TEST(config, gateway_configuration_from_options) {
    config defaults(parsed({}));
    EXPECT_EQ(defaults.database(), "admin");
    EXPECT_EQ(defaults.get_uri().to_string(), "mongodb://localhost:27117/admin");

    config cfg(parsed(
        {"--uri", "mongodb://db.example:9/sales", "--max-time-ms", "250", "--root-pwhash", std::string(40, 'f')}));
    EXPECT_EQ(cfg.database(), "sales");
    EXPECT_EQ(cfg.default_max_time_ms(), std::chrono::milliseconds(250));
    EXPECT_EQ(cfg.get_root_pwhash(), std::string(40, 'f'));
}

TEST(config, connection_string_password_from_certfile) {
    scratch_dir dir;
    std::string file = dir.file("pw", "line1\nline2\n");
    config cfg(parsed({"--uri", "mongodb://bob@h:27117/admin?certfile=" + file}));
    // The line break inside the file turns into a backslash and an n, escaped as %5Cn, and the
    // trailing one is dropped. The certfile option itself is gone from the result.
    EXPECT_EQ(cfg.get_uri().to_string(), "mongodb://bob:line1%5Cnline2@h:27117/admin");
    EXPECT_EQ(cfg.database(), "admin");
}

TEST(config, backend_timeouts_default_unless_the_connection_string_sets_them) {
    struct timeout_case {
        std::vector<std::string> words;
        std::int32_t selection, connect, socket;
    };
    // The socket timeout defaults to the time limit plus 5000: 100000 gives 105000 and 250 gives
    // 5250. A value in the connection string wins, whatever the letter case of its option.
    const std::vector<timeout_case> cases = {
        {{"--uri", "mongodb://h/admin"}, 5000, 5000, 105000},
        {{"--uri", "mongodb://h/admin", "--max-time-ms", "250"}, 5000, 5000, 5250},
        {{"--uri", "mongodb://h/admin?socketTimeoutMS=70&serverSelectionTimeoutMS=80&connectTimeoutMS=90"}, 80, 90, 70},
        {{"--uri", "mongodb://h/admin?sockettimeoutms=70"}, 5000, 5000, 70},
    };
    for (const auto& c : cases) {
        config cfg(parsed(c.words));
        const mongoc_uri_t* uri = cfg.get_uri().get();
        // The -1 comes back when the option is unset, so a missing default fails the comparison.
        EXPECT_EQ(mongoc_uri_get_option_as_int32(uri, MONGOC_URI_SERVERSELECTIONTIMEOUTMS, -1), c.selection)
            << c.words[1];
        EXPECT_EQ(mongoc_uri_get_option_as_int32(uri, MONGOC_URI_CONNECTTIMEOUTMS, -1), c.connect) << c.words[1];
        EXPECT_EQ(mongoc_uri_get_option_as_int32(uri, MONGOC_URI_SOCKETTIMEOUTMS, -1), c.socket) << c.words[1];
        // The string stays as written.
        EXPECT_EQ(cfg.get_uri().to_string(), c.words[1]);
    }
}

TEST(config, refused_connection_string_is_not_echoed) {
    try {
        config cfg(parsed({"--uri", "postgres://bob:hunter2@h/admin"}));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
    }
}

TEST_F(registry, empty_registry) {
    EXPECT_TRUE(addresses().empty());
    // Closing an unknown session is accepted while the registry is empty; once another session is
    // registered, it ends the program, as the last test shows.
    cfg.close_session(at(0));
    EXPECT_TRUE(addresses().empty());
}

TEST_F(registry, registering_twice_and_closing_once_leaves_it_empty) {
    cfg.new_session(at(1));
    cfg.new_session(at(1));
    EXPECT_EQ(addresses().size(), 1u);
    cfg.close_session(at(1));
    EXPECT_TRUE(addresses().empty());
}

TEST_F(registry, rows_in_ascending_address_order) {
    // Registered out of order, so that the ascending rows cannot come from insertion order.
    for (int i : {2, 0, 3, 1}) cfg.new_session(at(i));
    std::vector<uintptr_t> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(reinterpret_cast<uintptr_t>(at(i)));
    EXPECT_EQ(addresses(), expected);
    cfg.close_session(at(2));
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(addresses(), expected);
}

TEST_F(registry, invariant_failures_end_the_program) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any output, so only the death itself is checked. It happens in a
    // child process, and the registry here stays usable for the next steps.
    EXPECT_DEATH(cfg.new_session(nullptr), "");
    EXPECT_DEATH(cfg.close_session(nullptr), "");
    cfg.new_session(at(0));
    EXPECT_DEATH(cfg.close_session(at(1)), "");
}

}  // namespace
}  // namespace tarnelsql
