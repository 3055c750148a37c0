/*
 * Checks how a connection string is rewritten before the driver sees it, and how it is stripped
 * for display. manipulate_uri takes the password from the file that certfile names,
 * percent-encodes it into the user part and drops the parameter, leaving the rest as written. The
 * table tests write a password file into a new scratch directory for each case and put its path
 * into both the input and the expected string. Further tests cover files that are missing, endless
 * or named through shell syntax, and error texts that must not reveal a password.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "mongocxx/uri.h"
#include "stream_capture.h"
#include "utils/uri.h"

namespace tarnelsql::utils {
namespace {

using tarnelsql::testing::scratch_dir;

// The expected string may hold "@FILE@" too, for a case where the certfile parameter stays in
// place.
struct rewrite_case {
    const char* name;
    std::string file_content;  // written to "pw" in a scratch dir; "@FILE@" in uri names it
    std::string uri;
    std::string expected;
};

std::string with_file(std::string text, const std::string& file) {
    // Each pass searches from the start again, so the loop ends only if the path itself does not
    // contain "@FILE@". The 6 is the length of that marker.
    for (auto pos = text.find("@FILE@"); pos != std::string::npos; pos = text.find("@FILE@"))
        text.replace(pos, 6, file);
    return text;
}

TEST(uri, manipulate_uri_reads_certfile_into_the_password) {
    // A password already in the string wins and certfile then stays, but an empty one, as in
    // "bob:@h", is filled from the file. The final newline of the file is dropped and inner ones
    // become a backslash and an n, so "one\n\nthree\n" gives one%5Cn%5Cnthree. A percent sign is
    // escaped as well: "%41" in the file becomes %2541 and is not read as the letter A.
    const std::vector<rewrite_case> cases = {
        {"no certfile", "x", "mongodb://bob@h:27117/admin?a=1", "mongodb://bob@h:27117/admin?a=1"},
        {"password kept with certfile", "x", "mongodb://bob:pw@h/admin?certfile=@FILE@",
         "mongodb://bob:pw@h/admin?certfile=@FILE@"},
        {"only parameter", "secret\n", "mongodb://bob@h:27117/admin?certfile=@FILE@",
         "mongodb://bob:secret@h:27117/admin"},
        {"no trailing newline", "secret", "mongodb://bob@h/?certfile=@FILE@", "mongodb://bob:secret@h/"},
        {"among others, order kept", "s", "mongodb://bob@h/db?a=1&certfile=@FILE@&b=2&c",
         "mongodb://bob:s@h/db?a=1&b=2&c"},
        {"two certfiles, both removed", "s", "mongodb://bob@h/db?certfile=@FILE@&x=1&certfile=/nonexistent",
         "mongodb://bob:s@h/db?x=1"},
        {"lines joined by backslash n", "one\n\nthree\n", "mongodb://bob@h/?certfile=@FILE@",
         "mongodb://bob:one%5Cn%5Cnthree@h/"},
        {"empty file", "", "mongodb://bob@h/?certfile=@FILE@", "mongodb://bob@h/"},
        {"no user name", "s", "mongodb://h:1/?certfile=@FILE@", "mongodb://:s@h:1/"},
        {"empty password part", "s", "mongodb://bob:@h/?certfile=@FILE@", "mongodb://bob:s@h/"},
        {"special characters escaped", "p@ss:w/rd%41+ ", "mongodb://bob@h/?certfile=@FILE@",
         "mongodb://bob:p%40ss%3Aw%2Frd%2541%2B%20@h/"},
        {"fragment stays", "s", "mongodb://bob@h/?certfile=@FILE@#f", "mongodb://bob:s@h/#f"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        std::string file = dir.file("pw", c.file_content);
        EXPECT_EQ(manipulate_uri(with_file(c.uri, file)), with_file(c.expected, file)) << c.name;
    }
}

// A file that cannot be read gives an empty password; one that never ends is an error, not
// an endless read.
TEST(uri, a_certfile_is_read_up_to_a_bound) {
    // A directory can be opened but not read as a file; the result has no password and no stray
    // colon after the user name.
    EXPECT_EQ(manipulate_uri("mongodb://bob@h/?certfile=/tmp"), "mongodb://bob@h/");
    EXPECT_THROW(manipulate_uri("mongodb://bob@h/?certfile=/dev/zero"), std::runtime_error);
}

TEST(uri, strings_the_driver_accepts_are_accepted_and_only_the_password_is_rewritten) {
    // Host lists, an IPv6 address, an escaped socket path and tag options all contain separators
    // that a rewrite could split or escape by mistake, so they must come back unchanged.
    const std::vector<rewrite_case> cases = {
        {"braces and blanks in the password", "x", "mongodb://bob:p{a s}w@h:1/db?a=1",
         "mongodb://bob:p{a s}w@h:1/db?a=1"},
        {"several hosts", "x", "mongodb://bob:pw@h1:1,h2:2/db?replicaSet=rs",
         "mongodb://bob:pw@h1:1,h2:2/db?replicaSet=rs"},
        {"several hosts, password from the file", "s{ }", "mongodb://bob@h1:1,h2:2/db?replicaSet=rs&certfile=@FILE@",
         "mongodb://bob:s%7B%20%7D@h1:1,h2:2/db?replicaSet=rs"},
        {"options as written", "s",
         "mongodb://bob@h/db?readPreference=secondaryPreferred&readPreferenceTags=dc:ny,rack:1&certfile=@FILE@",
         "mongodb://bob:s@h/db?readPreference=secondaryPreferred&readPreferenceTags=dc:ny,rack:1"},
        {"IPv6 host", "s", "mongodb://bob@[::1]:27017/?certfile=@FILE@", "mongodb://bob:s@[::1]:27017/"},
        {"socket path", "s", "mongodb://bob@%2Ftmp%2Fdb.sock/?certfile=@FILE@", "mongodb://bob:s@%2Ftmp%2Fdb.sock/"},
        {"no database", "s", "mongodb://bob@h:1/?certfile=@FILE@&w=1", "mongodb://bob:s@h:1/?w=1"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        std::string file = dir.file("pw", c.file_content);
        const std::string rewritten = manipulate_uri(with_file(c.uri, file));
        EXPECT_EQ(rewritten, with_file(c.expected, file)) << c.name;
        // The driver reads back what the file holds.
        if (c.uri.find("certfile") != std::string::npos) {
            // Parsing undoes the escaping, so "s{ }" goes in as s%7B%20%7D and comes back as
            // written. This holds because no file here contains a newline, which the rewrite would
            // alter.
            EXPECT_EQ(mongocxx::uri(rewritten).password(), c.file_content) << c.name;
        }
    }
}

TEST(uri, missing_password_file_gives_empty_password_silently) {
    // The capture must exist before the call, or a warning would pass unnoticed.
    tarnelsql::testing::stream_capture err(std::cerr);
    EXPECT_EQ(manipulate_uri("mongodb://bob@h/?certfile=/nonexistent/pw&a=b"), "mongodb://bob@h/?a=b");
    EXPECT_EQ(err.text(), "");
}

TEST(uri, certfile_path_is_expanded_without_running_commands) {
    scratch_dir dir;
    std::string file = dir.file("pw", "s");
    // The path is expanded inside this process, so setting the variable here is enough; the 1
    // overwrites a value that is already there.
    setenv("QUERYLATHE_TEST_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(manipulate_uri("mongodb://bob@h/?certfile=$QUERYLATHE_TEST_DIR/pw"), "mongodb://bob:s@h/");
    std::string marker = (dir.path() / "ran").string();
    // The command would create the marker file if it ran, so the exception and the absent marker
    // together show that it was refused unexecuted. The %20 stands for the blank between touch and
    // its argument.
    EXPECT_THROW(manipulate_uri("mongodb://bob@h/?certfile=$(touch%20" + marker + ")"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(marker));
    unsetenv("QUERYLATHE_TEST_DIR");
}

TEST(uri, unparsable_string_is_refused_without_echoing_it) {
    try {
        // The word "port" is no port number, so parsing fails while the string holds a password.
        // The message may end up in a log, so it must not quote the input.
        manipulate_uri("mongodb://bob:hunter2@h:port/");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
    }
}

TEST(uri, sanitize_uri_drops_credentials_and_certfile) {
    // User name, password and certfile all go, while the other options stay and close up behind
    // the question mark.
    EXPECT_EQ(sanitize_uri("mongodb://bob:pw@h:1/db?certfile=/x&a=1"), "mongodb://h:1/db?a=1");
    EXPECT_EQ(sanitize_uri("mongodb://h:1/db"), "mongodb://h:1/db");
}

}  // namespace
}  // namespace tarnelsql::utils
