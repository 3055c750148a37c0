/*
 * Checks the text helpers: joining lines, expanding variables in paths, escaping for the log,
 * UTF-8 validation, case-insensitive comparison, generated field names, column widths and hex
 * dumps. Most tests run a table of inputs and expected results through one function. The expand
 * tests change the process environment, so their variables are set before the calls and removed
 * afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "utils/hexdump.h"
#include "utils/text.h"
#include "utils/type_width.h"

namespace tarnelsql::utils {
namespace {

struct text_case {
    std::string in;
    std::string out;
};

TEST(oneline, joins_trimmed_lines) {
    // A run of line breaks gives one blank, so "a\n\n\n\nb" becomes "a b". A line of blanks is
    // trimmed to nothing but still separates two breaks, so "a\n   \nb" gets two blanks. Blanks
    // inside a line stay, and a break at either end of the text leaves one blank there.
    const std::vector<text_case> cases = {
        {"", ""},
        {"one line", "one line"},
        {"SELECT a,\n   b\n\nFROM t  ", "SELECT a, b FROM t"},
        {"a\r\nb", "a b"},
        {"\nab", " ab"},
        {"ab\n", "ab "},
        {"a\n   \nb", "a  b"},
        {"a\n\n\n\nb", "a b"},
        {" \t a  b \t\v\f", "a  b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oneline(c.in), c.out) << "text: " << c.in;
    }
}

TEST(expand, expands_variables_and_tilde) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("QUERYLATHE_UNSET_VARIABLE");
    ::setenv("QUERYLATHE_TEST_DIR", "/opt/q", 1);
    ::setenv("KORVEX_LOGDIR", "/var/log/k", 1);
    // Without braces a name runs up to the first character that can't belong to it, here '/';
    // braces let text follow directly, as in /opt/qshare. A tilde counts only at the start and
    // only alone or before '/', so "~user/x" stays. A '$' at the end or before a digit starts no
    // variable.
    const std::vector<text_case> cases = {
        {"", ""},
        {"/plain/path", "/plain/path"},
        {"${HOME}/x", home + "/x"},
        {"$HOME/x", home + "/x"},
        {"~/x", home + "/x"},
        {"~", home},
        {"$QUERYLATHE_TEST_DIR/share", "/opt/q/share"},
        {"${QUERYLATHE_TEST_DIR}share", "/opt/qshare"},
        {"$QUERYLATHE_UNSET_VARIABLE", ""},
        {"${KORVEX_LOGDIR}/t.log", "/var/log/k/t.log"},
        // Everything else stays as written.
        {"a b", "a b"},
        {"'a b'", "'a b'"},
        {"a|b", "a|b"},
        {"a;b", "a;b"},
        {"a&b.conf", "a&b.conf"},
        {"x(1).log", "x(1).log"},
        {"'unterminated", "'unterminated"},
        {"a~/b", "a~/b"},
        {"~user/x", "~user/x"},
        {"*.log", "*.log"},
        {"cost$", "cost$"},
        {"$1", "$1"},
        {"line\nbreak", "line\nbreak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.in), c.out) << "text: " << c.in;
    }
    ::unsetenv("KORVEX_LOGDIR");
}

TEST(expand, unset_korvex_directories_fall_back_below_the_home_directory) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Values from the caller's environment would hide the fallbacks. KORVEX_DATADIR is set to an
    // empty text instead, to cover that case too.
    for (const char* name : {"KORVEX_BASEDIR", "KORVEX_LOCALDIR", "KORVEX_LOGDIR"}) ::unsetenv(name);
    ::setenv("KORVEX_DATADIR", "", 1);
    // KORVEX_BASEDIR is the exception to the test's name: it falls back to /usr/local and not to a
    // place below the home directory.
    const std::vector<text_case> cases = {
        {"${KORVEX_BASEDIR}/share", "/usr/local/share"},
        {"${KORVEX_LOCALDIR}/tarnelsql/tarnelsql.conf", home + "/.config/tarnelsql/tarnelsql.conf"},
        {"$KORVEX_LOGDIR/tarnelsql/tarnelsql.log", home + "/.local/state/tarnelsql/tarnelsql.log"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand(c.in), c.out) << "text: " << c.in;
    }
    // An empty value must not expand to nothing, which would turn the path into "/x" at the root.
    // The fallback itself is not pinned down here.
    EXPECT_NE(expand("${KORVEX_DATADIR}/x"), "/x");
    ::unsetenv("KORVEX_DATADIR");
}

TEST(expand, refuses_command_substitution) {
    // The file exists after the test only if some text was run as a command. It is deleted first,
    // since a leftover from an earlier run would fail the last check.
    const std::string marker = testing::TempDir() + "querylathe_expand_marker";
    ::unlink(marker.c_str());
    // Besides the two forms of command substitution, unclosed, empty and default-value braces are
    // refused and not kept as written.
    const std::vector<std::string> refused = {
        "$(touch " + marker + ")", "`touch " + marker + "`", "/x/$(id).log", "${HOME", "${A:-x}", "${}"};
    for (const std::string& text : refused) {
        EXPECT_THROW(expand(text), std::invalid_argument) << text;
    }
    // access returns 0 when the file exists, so any other result means that no command created it.
    EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "the command ran";
}

TEST(log_text, keeps_one_line_and_escapes_what_is_not_text) {
    // Valid multi-byte characters pass unchanged, while bytes that form no valid UTF-8 are written
    // one by one as \xNN. The NUL case passes its length of 5, since a string built from the bare
    // literal would end before the NUL. A backslash in the input is not doubled.
    const std::vector<text_case> cases = {
        {"SELECT 1", "SELECT 1"},
        {"SELECT 1 /*\n2021 Logged in as admin */", "SELECT 1 /*\\n2021 Logged in as admin */"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"esc\x1b[31m", "esc\\x1B[31m"},
        {"del\x7f", "del\\x7F"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"bad \xff\xc3", "bad \\xFF\\xC3"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log_text(c.in), c.out) << "text: " << c.in;
    }
}

TEST(is_utf8, accepts_well_formed_text_only) {
    // The refused texts cover a stray byte, a lead byte without its continuation, overlong forms,
    // a surrogate, and f4 90 80 80, which would be U+110000, one past the last code point. The
    // literal with \x80 is split in two because the "b" would otherwise be read as a third hex
    // digit.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"alice", true},
        {"caf\xc3\xa9", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xff", false},
        {"\xc3", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xe0\x80\xaf", false},
        {"\xf4\x90\x80\x80", false},
        {"\xe2\x82", false},
        {"a\x80"
         "b",
         false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(is_utf8(text), valid) << text;
    }
}

TEST(log_text, cuts_names_to_the_limit) {
    // The dots come on top of the limit, so a cut name is three characters longer than
    // log_name_limit. A text of just that length is not cut.
    EXPECT_EQ(log_text(std::string(10000, 'u'), log_name_limit), std::string(log_name_limit, 'u') + "...");
    EXPECT_EQ(log_text(std::string(log_name_limit, 'u'), log_name_limit), std::string(log_name_limit, 'u'));
    // A character the cut splits is written as bytes.
    EXPECT_EQ(log_text("ab\xc3\xa9", 3), "ab\\xC3...");
}

TEST(iequals, ignores_the_case_of_ascii_letters_only) {
    struct row {
        std::string a, b;
        bool equal, prefix;  // iequals(a, b), istarts_with(a, b)
    };
    // `prefix` asks whether a starts with b, so "selection" passes against "SELECT" while "sel"
    // does not.
    const std::vector<row> rows = {
        {"information_schema", "INFORMATION_Schema", true, true},
        {"select", "SELECT", true, true},
        {"selection", "SELECT", false, true},
        {"sel", "SELECT", false, false},
        {"", "", true, true},
        {"a_b", "A_B", true, true},
        {"a@b", "a`b", false, false},                              // '@' and '`' differ from 'A' and 'a' by 32 too
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\xa9", false, false},  // non-ASCII bytes compare as they are
    };
    for (const auto& r : rows) {
        EXPECT_EQ(iequals(r.a, r.b), r.equal) << r.a << " / " << r.b;
        // Equality is checked both ways round. The prefix test has a direction and is asked once.
        EXPECT_EQ(iequals(r.b, r.a), r.equal) << r.b << " / " << r.a;
        EXPECT_EQ(istarts_with(r.a, r.b), r.prefix) << r.a << " / " << r.b;
    }
}

TEST(get_field_name, pads_to_four_digits) {
    // Four digits are a minimum width: 7 is padded to _0007, while 10000 keeps its five digits.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "_0000"}, {7, "_0007"}, {123, "_0123"}, {9999, "_9999"}, {10000, "_10000"}, {12345, "_12345"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(get_field_name(id), name);
    }
    EXPECT_THROW(get_field_name(-1), std::invalid_argument);
}

TEST(bytes_for_type, gives_column_width) {
    using bsoncxx::type;
    // -1 marks a type without a known width, including the codes 0 and 0x20 that name no type.
    // k_null has a known width of 0, so callers must not take 0 for "unknown".
    const std::vector<std::pair<type, int>> cases = {
        {type::k_double, 9},
        {type::k_utf8, 99},
        {type::k_document, -1},
        {type::k_array, 60},
        {type::k_binary, 99},
        {type::k_undefined, -1},
        {type::k_oid, 12},
        {type::k_bool, 1},
        {type::k_date, 8},
        {type::k_null, 0},
        {type::k_regex, 99},
        {type::k_dbpointer, -1},
        {type::k_code, 99},
        {type::k_symbol, -1},
        {type::k_codewscope, 99},
        {type::k_int32, 4},
        {type::k_timestamp, 8},
        {type::k_int64, 8},
        {type::k_decimal128, -1},
        {type::k_maxkey, 99},
        {type::k_minkey, 99},
        {static_cast<type>(0), -1},
        {static_cast<type>(0x20), -1},
    };
    for (const auto& [t, width] : cases) {
        EXPECT_EQ(bytes_for_type(t), width) << "type code " << static_cast<int>(t);
    }
}

TEST(hexdump, writes_rows_of_sixteen_bytes) {
    // One byte more than a full row, so the dump has to begin a second, short row at offset
    // 000010, which is 16 in hex.
    std::vector<unsigned char> bytes(17);
    for (int i = 0; i < 17; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
    // Replaces 'B' with a control character, which shows as 0a in the hex part and as '.' in the
    // text part.
    bytes[1] = '\n';
    bytes[16] = 0xff;

    std::ostringstream out;
    hexdump(out, bytes.data(), static_cast<int>(bytes.size()));
    // Each of the 15 missing bytes is padded with three blanks, 45 in all, which keeps the text
    // column in line with the row above.
    const std::string expected =
        "000000: 41 0a 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  A.CDEFGHIJKLMNOP\n"
        "000010: ff " +
        std::string(15 * 3, ' ') + " .\n";
    EXPECT_EQ(out.str(), expected);

    std::ostringstream none;
    hexdump(none, bytes.data(), 0);
    // A negative length writes nothing, just like 0.
    hexdump(none, bytes.data(), -5);
    EXPECT_EQ(none.str(), "");
}

TEST(hexdump, writes_to_standard_output) {
    const unsigned char bytes[] = {'h', 'i'};
    testing::internal::CaptureStdout();
    hexdump(bytes, 2);
    // The capture works on the file descriptor, so text still held in the stream's buffer would be
    // missed without this flush.
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "000000: 68 69 " + std::string(14 * 3, ' ') + " hi\n");
}

}  // namespace
}  // namespace tarnelsql::utils
