/*
 * Tests how command-line words, two configuration files and the environment end up as option
 * values. A case feeds words to a parse helper that replaces standard input, then reads the
 * members of the args object; the range and hash cases go on to verify and compare what it writes
 * to standard error. The file cases run on a fixture that points two environment variables into a
 * scratch directory, and call parse_config_file only after parse, since it fills in what the
 * command line left open. Standard streams and environment variables belong to the whole process,
 * so changes to them must not outlast a case.
 */
#include <gtest/gtest.h>

#include <memory>

#include "args.h"
#include "stream_capture.h"
#include "version.h"

namespace tarnelsql {
namespace {

namespace po = boost::program_options;
using tarnelsql::testing::scratch_dir;
using tarnelsql::testing::stream_capture;

// Parses `words` (the program name is added) with standard input `input`.
bool parse(args& a, std::vector<std::string> words, const std::string& input = "") {
    words.insert(words.begin(), "tarnelsql");
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    std::istringstream in(input);
    auto* saved = std::cin.rdbuf(in.rdbuf());
    // Puts the real buffer back even when a.parse throws, which several cases expect. The guard is
    // declared after the input stream and so is destroyed before it, which keeps std::cin from
    // pointing at a dead buffer. Setting a buffer also clears the stream's state, so end of input
    // met in one case does not carry over to the next.
    struct restore {
        std::streambuf* saved;
        ~restore() { std::cin.rdbuf(saved); }
    } guard{saved};
    return a.parse(static_cast<int>(argv.size()), argv.data());
}

// Points the configuration and defaults files into a scratch directory for a test.
class config_files : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KORVEX_LOCALDIR", (dir.path() / "local").c_str(), 1);
        setenv("KORVEX_BASEDIR", (dir.path() / "base").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KORVEX_LOCALDIR");
        unsetenv("KORVEX_BASEDIR");
    }
    void write_config(const std::string& text) { dir.file("local/tarnelsql/tarnelsql.conf", text); }
    void write_defaults(const std::string& text) { dir.file("base/etc/tarnel/tarnelsql.conf", text); }
    std::string config_name() const { return (dir.path() / "local/tarnelsql/tarnelsql.conf").string(); }

    scratch_dir dir;
};

// No parse call here: these are the initial member values, and they differ from the option
// defaults. The uri is empty and the thread count 0 until parsing fills them in.
TEST(args, unparsed_set_holds_member_defaults) {
    args a;
    EXPECT_EQ(a.uri, "");
    EXPECT_EQ(a.root_pwhash, "");
    EXPECT_EQ(a.config_file, "");
    EXPECT_EQ(a.log_file, "");
    EXPECT_EQ(a.lc_messages_dir, "");
    EXPECT_EQ(a.max_time_ms, 100000);
    EXPECT_EQ(a.log_size.s, 2097152u);
    EXPECT_EQ(a.num_threads(), 0);
}

TEST(args, defaults_after_parsing) {
    args a;
    // Has to be set before parsing, because the default log file name is built from it: /var/log
    // becomes /var/log/tarnelsql/tarnelsql.log.
    setenv("KORVEX_LOGDIR", "/var/log", 1);
    EXPECT_FALSE(parse(a, {}));
    unsetenv("KORVEX_LOGDIR");
    EXPECT_EQ(a.uri, "mongodb://localhost:27117/admin");
    EXPECT_EQ(a.port, 27133);
    EXPECT_GE(a.num_threads(), 1);
    EXPECT_EQ(a.max_time_ms, 100000);
    EXPECT_EQ(a.log_rotate, 4);
    EXPECT_EQ(a.log_size.s, 2097152u);
    EXPECT_FALSE(a.debug);
    EXPECT_EQ(a.log_file, "/var/log/tarnelsql/tarnelsql.log");
    // An option with a default counts as present although nobody gave it, so has cannot tell the
    // two apart; root-pwhash has no default and stays absent.
    EXPECT_TRUE(a.has("listen"));
    EXPECT_FALSE(a.has("root-pwhash"));
    EXPECT_FALSE(a.has("help"));
    EXPECT_FALSE(a.wants_password_hash());
}

TEST(args, command_line_values) {
    args a;
    // Mixes the accepted spellings: short and long names, values as a separate word or after an
    // equals sign. False is the result of a run without help or version, which return true.
    EXPECT_FALSE(parse(a, {"-l", "3307", "--uri=mongodb://db:1/x", "-t", "3", "--max-time-ms", "5", "--debug",
                           "--log-rotate=7", "--log-file", "/tmp/a.log", "--root-pwhash", std::string(40, 'a')}));
    EXPECT_EQ(a.port, 3307);
    EXPECT_EQ(a.uri, "mongodb://db:1/x");
    EXPECT_EQ(a.num_threads(), 3);
    EXPECT_EQ(a.max_time_ms, 5);
    EXPECT_TRUE(a.debug);
    EXPECT_EQ(a.log_rotate, 7);
    EXPECT_EQ(a.log_file, "/tmp/a.log");
    EXPECT_EQ(a.root_pwhash, std::string(40, 'a'));
}

TEST(args, log_size_values) {
    // A suffix multiplies by a power of 1024, in either case of letter: 10k is 10 * 1024 = 10240
    // and 2M is 2 * 1024 * 1024 = 2097152. A B after the M changes nothing.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"512", 512},     {"10k", 10240},  {"10K", 10240},     {"2M", 2097152},
        {"2MB", 2097152}, {"2m", 2097152}, {"1g", 1073741824}, {"0", 0},
    };
    for (const auto& [text, bytes] : cases) {
        args a;
        parse(a, {"--log-size", text});
        EXPECT_EQ(a.log_size.s, bytes) << text;
    }
}

TEST(args, log_size_refusals) {
    // The last two fit the number parser but overflow once multiplied: 17179869184 is 2^34, and
    // times 2^30 it gives 2^64, one more than 64 bits can hold. The negative values need a check
    // of their own, as std::stoul accepts a minus sign and wraps around.
    for (const char* text : {"12x", "-1", "-1k", "18446744073709551615k", "17179869184G"}) {
        args a;
        EXPECT_THROW(parse(a, {"--log-size", text}), po::invalid_option_value) << text;
    }
    // Text without leading digits fails inside std::stoul, and that exception comes out of parse
    // unchanged, with the function name as its text. The same goes for a number too long for the
    // type, below.
    args a;
    try {
        parse(a, {"--log-size", "abc"});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "stoul");
    }
    args b;
    EXPECT_THROW(parse(b, {"--log-size", "99999999999999999999999"}), std::out_of_range);
}

TEST(args, command_line_errors) {
    struct error_case {
        std::vector<std::string> words;
        std::string message;
    };
    const std::vector<error_case> cases = {
        {{"--bogus"}, "unrecognised option '--bogus'"},
        {{"--listen"}, "the required argument for option '--listen' is missing"},
        {{"--listen", "abc"}, "the argument ('abc') for option '--listen' is invalid"},
        {{"-l", "1", "-l", "2"}, "option '--listen' cannot be specified more than once"},
        {{"stray"}, "too many positional options have been specified on the command line"},
    };
    for (const auto& c : cases) {
        args a;
        try {
            parse(a, c.words);
            ADD_FAILURE() << "no error for " << c.words[0];
        } catch (const po::error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(args, help_wins_over_version) {
    args a;
    stream_capture out(std::cout);
    EXPECT_TRUE(parse(a, {"--version", "-h"}));
    std::string expected_start = std::string("TarnelSQL ") + version + "\n\nAllowed options:\n";
    EXPECT_EQ(out.text().substr(0, expected_start.size()), expected_start);
    EXPECT_NE(out.text().find("Generic options:"), std::string::npos);
    EXPECT_NE(out.text().find("Configuration:"), std::string::npos);
    EXPECT_NE(out.text().find("--log-size arg (=2M)"), std::string::npos);
}

TEST(args, version_with_and_without_debug) {
    {
        args a;
        stream_capture out(std::cout);
        EXPECT_TRUE(parse(a, {"-V"}));
        EXPECT_EQ(out.text(), std::string("TarnelSQL ") + version + "\n");
    }
    args a;
    stream_capture out(std::cout);
    EXPECT_TRUE(parse(a, {"--version", "--debug"}));
    EXPECT_EQ(out.text(), std::string("TarnelSQL ") + version + "\nbuild-tag: " + tag + "\nbuild-type: " + build_type +
                              "\nrevision: " + revision + "\n");
}

TEST(args, verify_threads) {
    for (const char* threads : {"0", "-2"}) {
        args a;
        parse(a, {"--threads", threads});
        stream_capture err(std::cerr);
        EXPECT_FALSE(a.verify());
        EXPECT_EQ(err.text(), "Error: For proper operation at least one thread is required\n");
    }
}

TEST(args, verify_refuses_values_out_of_range) {
    struct range_case {
        std::vector<std::string> words;
        std::string message;  // empty: accepted
    };
    const std::vector<range_case> cases = {
        {{"--listen", "70000"}, "Error: --listen must be a port number from 0 to 65535, not 70000\n"},
        {{"--listen", "65536"}, "Error: --listen must be a port number from 0 to 65535, not 65536\n"},
        {{"--listen", "-1"}, "Error: --listen must be a port number from 0 to 65535, not -1\n"},
        {{"--listen", "0"}, ""},
        {{"--listen", "65535"}, ""},
        {{"--max-time-ms", "-5"},
         "Error: --max-time-ms must be a number of milliseconds from 1 to 2147483647, not -5\n"},
        {{"--max-time-ms", "0"}, "Error: --max-time-ms must be a number of milliseconds from 1 to 2147483647, not 0\n"},
        {{"--max-time-ms", "1"}, ""},
        {{"--log-rotate", "1000000"}, "Error: --log-rotate must be a number of files from 0 to 100, not 1000000\n"},
        {{"--log-rotate", "-1"}, "Error: --log-rotate must be a number of files from 0 to 100, not -1\n"},
        {{"--log-rotate", "100"}, ""},
        {{"--threads", "5000"}, "Error: --threads must be at most 1024, not 5000\n"},
        {{"--threads", "1024"}, ""},
    };
    for (const auto& c : cases) {
        args a;
        // A fixed thread count keeps the machine's default out of the result. It is dropped for
        // the rows about threads, because giving -t and --threads together would make parse throw
        // for a repeated option.
        std::vector<std::string> words = {"-t", "2"};
        if (c.words[0] == "--threads") words.clear();
        words.insert(words.end(), c.words.begin(), c.words.end());
        parse(a, words);
        stream_capture err(std::cerr);
        EXPECT_EQ(a.verify(), c.message.empty()) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(err.text(), c.message);
    }
}

// Only "~" and variables are expanded: blanks, quotes and shell characters stay in the path.
TEST(args, paths_are_kept_as_written) {
    setenv("QUERYLATHE_ARGS_DIR", "/srv/q", 1);
    // In the last row only the variable changes: ${QUERYLATHE_ARGS_DIR}/a b|c;d.log becomes
    // /srv/q/a b|c;d.log, still one path with its blank, bar and semicolon.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/x/my dir/a.log", "/x/my dir/a.log"},
        {"a&b.log", "a&b.log"},
        {"x(1).log", "x(1).log"},
        {"'quoted' \"name\".log", "'quoted' \"name\".log"},
        {"${QUERYLATHE_ARGS_DIR}/a b|c;d.log", "/srv/q/a b|c;d.log"},
    };
    for (const auto& [given, used] : cases) {
        args a;
        parse(a, {"--log-file", given, "-c", given, "--lc-messages-dir", given});
        EXPECT_EQ(a.log_file, used);
        EXPECT_EQ(a.config_file, used);
        EXPECT_EQ(a.lc_messages_dir, used);
    }
    args a;
    // Command substitution is neither run nor kept as text but refused, and already by parse;
    // plain parentheses, as in x(1).log above, are allowed.
    EXPECT_THROW(parse(a, {"--log-file", "/tmp/$(touch x).log"}), std::invalid_argument);
    unsetenv("QUERYLATHE_ARGS_DIR");
}

// Unset KORVEX_* directories fall back to places of the user's own, never the root, and the
// help shows the defaults as they will be used.
TEST(args, unset_directories_fall_back_to_the_home_and_prefix) {
    const char* names[] = {"KORVEX_BASEDIR", "KORVEX_LOCALDIR", "KORVEX_LOGDIR"};
    for (const char* name : names) unsetenv(name);
    // Copied into a string before setenv, since the pointer from getenv may not survive a change
    // to the variable.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/q", 1);
    struct restore_home {
        std::string home;
        // An empty saved value stands for a variable that was not set, so HOME is then removed
        // rather than set to nothing.
        ~restore_home() { home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1); }
    } restore{home};
    args a;
    stream_capture out(std::cout);
    EXPECT_TRUE(parse(a, {"--help"}));
    const std::string help = out.text();
    for (const char* used : {"/home/q/.config/tarnelsql/tarnelsql.conf", "/home/q/.local/state/tarnelsql/tarnelsql.log",
                             "/usr/local/share/tarnelsql/english"}) {
        EXPECT_NE(help.find(used), std::string::npos) << used << "\n" << help;
    }
    // No placeholder may be left unexpanded in the help, yet the name of the variable must still
    // appear, so a user can see what to set.
    EXPECT_EQ(help.find("${"), std::string::npos) << help;
    EXPECT_NE(help.find("KORVEX_LOGDIR"), std::string::npos) << help;
    args b;
    parse(b, {});
    EXPECT_EQ(b.config_file, "/home/q/.config/tarnelsql/tarnelsql.conf");
    EXPECT_EQ(b.log_file, "/home/q/.local/state/tarnelsql/tarnelsql.log");
    EXPECT_EQ(b.lc_messages_dir, "/usr/local/share/tarnelsql/english");
}

TEST(args, verify_root_pwhash) {
    const std::string hash = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    const std::vector<std::pair<std::string, bool>> cases = {
        {hash, true}, {hash.substr(1), false}, {hash + "A", false}, {hash.substr(1) + "Z", false}};
    for (const auto& [value, accepted] : cases) {
        args a;
        parse(a, {"--root-pwhash", value, "-t", "1"});
        stream_capture err(std::cerr);
        EXPECT_EQ(a.verify(), accepted) << value;
        if (!accepted) {
            EXPECT_EQ(err.text(),
                      "Error: given root pwhash '********' is not valid. Must be a 40 characters long hex string\n");
        }
        EXPECT_EQ(err.text().find(value), std::string::npos);
    }
    args empty;
    parse(empty, {"-t", "1"});
    EXPECT_TRUE(empty.verify());
}

TEST(args, password_from_standard_input) {
    // Both spellings, no value and a single dash, read the password from standard input. Only the
    // first line counts; its line end is dropped and the blank inside it is kept.
    for (std::vector<std::string> words :
         {std::vector<std::string>{"--generate-password-hash"}, {"--generate-password-hash=-"}}) {
        args a;
        stream_capture err(std::cerr);
        EXPECT_FALSE(parse(a, words, "s3cret word\nnext line\n"));
        EXPECT_TRUE(a.wants_password_hash());
        EXPECT_EQ(a.password, "s3cret word");
        EXPECT_EQ(err.text(), "");
    }
    // An empty line is the empty password; end of input without a line is no password at all.
    args empty_line;
    parse(empty_line, {"--generate-password-hash"}, "\n");
    EXPECT_EQ(empty_line.password, "");
    args a;
    EXPECT_THROW(parse(a, {"--generate-password-hash"}, ""), std::runtime_error);
}

TEST(args, password_on_command_line_warns) {
    args a;
    stream_capture err(std::cerr);
    EXPECT_FALSE(parse(a, {"--generate-password-hash=s3cret"}, "ignored\n"));
    EXPECT_EQ(a.password, "s3cret");
    const std::string text = err.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("Warning: ", 0), 0u);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST(args, copy_keeps_values_after_the_original_is_gone) {
    auto original = std::make_unique<args>();
    parse(*original, {"-l", "4000", "--root-pwhash", std::string(40, 'b')});
    args copy(*original);
    // The original is destroyed before the copy is read, so the copy must own its values,
    // including the parsed option set that has looks into.
    original.reset();
    EXPECT_EQ(copy.port, 4000);
    EXPECT_EQ(copy.root_pwhash, std::string(40, 'b'));
    EXPECT_TRUE(copy.has("root-pwhash"));
}

TEST_F(config_files, precedence_command_line_then_config_then_defaults) {
    write_config("listen = 1111\nmax-time-ms = 2222\n");
    // The 9s must stay hidden behind the other two sources; only log-rotate and log-size, named
    // nowhere else, come from this file. 4k gives 4 * 1024 = 4096. The 3333 lies above the limit
    // in verify, which is not called here.
    write_defaults("listen = 9\nmax-time-ms = 9\nlog-rotate = 3333\nlog-size = 4k\n");
    args a;
    parse(a, {"--listen", "5555"});
    stream_capture err(std::cerr);
    EXPECT_TRUE(a.parse_config_file());
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(a.port, 5555);
    EXPECT_EQ(a.max_time_ms, 2222);
    EXPECT_EQ(a.log_rotate, 3333);
    EXPECT_EQ(a.log_size.s, 4096u);
    EXPECT_EQ(a.num_threads() >= 1, true);
}

TEST_F(config_files, option_config_names_the_file) {
    std::string file = dir.file("other.conf", "root-pwhash = " + std::string(40, 'c') + "\n");
    args a;
    parse(a, {"-c", file});
    stream_capture err(std::cerr);
    a.parse_config_file();
    EXPECT_EQ(a.root_pwhash, std::string(40, 'c'));
    EXPECT_TRUE(a.has("root-pwhash"));
    // With -c the usual configuration file is not looked for, so only the missing defaults file is
    // reported.
    EXPECT_EQ(err.text(),
              "Cannot open defaults file: " + (dir.path() / "base/etc/tarnel/tarnelsql.conf").string() + "\n");
}

TEST_F(config_files, missing_files_are_reported_and_defaults_stand) {
    args a;
    parse(a, {});
    stream_capture err(std::cerr);
    // Files missing from their usual places are reported but do not fail the call, unlike a file
    // named with -c.
    EXPECT_TRUE(a.parse_config_file());
    EXPECT_EQ(err.text(),
              "Cannot open config file: " + (dir.path() / "local/tarnelsql/tarnelsql.conf").string() +
                  "\nCannot open defaults file: " + (dir.path() / "base/etc/tarnel/tarnelsql.conf").string() + "\n");
    EXPECT_EQ(a.port, 27133);
}

TEST_F(config_files, file_named_on_the_command_line_must_be_a_readable_file) {
    // The error comes from parse_config_file, not from parse. /dev/zero has no end, so the read
    // has to stop at a limit, here 1048576 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {(dir.path() / "missing.conf").string(), "No such file or directory"},
        {dir.path().string(), "Is a directory"},
        {"/dev/zero", "larger than 1048576 bytes"},
    };
    for (const auto& [name, reason] : cases) {
        args a;
        parse(a, {"-c", name});
        try {
            a.parse_config_file();
            ADD_FAILURE() << name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot open the configuration file " + name + ": " + reason);
        }
    }
}

TEST_F(config_files, refusals) {
    struct refusal {
        std::string text;
        std::string message;
    };
    // help and config are options of the command line only. The row with a password in its line
    // expects a message that names the file and not the line, so the password is not repeated.
    const std::vector<refusal> cases = {
        {"help = 1\n", "unrecognised option 'help'"},
        {"config = /x\n", "unrecognised option 'config'"},
        {"listen = 1\nlisten = 2\n", "option 'listen' cannot be specified more than once"},
        {"uri mongodb://bob:pw@h\n",
         "the configuration file " + config_name() + " holds a line that is not 'name = value'"},
        {"listen = x\n", "the argument ('x') for option 'listen' is invalid"},
    };
    for (const auto& c : cases) {
        write_config(c.text);
        args a;
        parse(a, {});
        try {
            a.parse_config_file();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const po::error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tarnelsql
