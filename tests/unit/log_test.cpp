/*
 * Exercises the process-wide logger through its real outputs: captured standard output and files
 * in a scratch directory. A test sets the logger up, writes with LOG, flushes and only then reads
 * the file, because lines may still be buffered before the flush. The checks cover line prefixes,
 * rotation into numbered files, file permissions, odd file names and flushing from several
 * threads. Since the logger outlives each test, the fixture resets it afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

#include "log.h"
#include "stream_capture.h"
#include "version.h"

namespace tarnelsql {
namespace {

namespace fs = std::filesystem;
using tarnelsql::testing::read_file;
using tarnelsql::testing::scratch_dir;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number of the first "line N " written to a log file.
int first_line_number(const fs::path& file) {
    // Reads the digits after the first "line "; stoi stops at the blank behind them. The result is
    // -1 if there is none, since 0 is the number of a real first line.
    std::string text = read_file(file);
    auto pos = text.find("line ");
    return pos == std::string::npos ? -1 : std::stoi(text.substr(pos + 5));
}

// Each test leaves the logger quiet for the tests after it.
struct logging : ::testing::Test {
    void TearDown() override { log::init_console(false); }

    // Sets up the gateway's logging into `file` with its console output captured.
    void init(const fs::path& file, bool debug, int num_rotate, std::size_t size) {
        ::testing::internal::CaptureStdout();
        log::init(file.string(), debug, num_rotate, size);
        // Flushes while the capture is still on, so that buffered start lines do not turn up in
        // the output of a later capture.
        log::flush();
        ::testing::internal::GetCapturedStdout();
    }
    void write_lines(int count) {
        ::testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) LOG(INFO) << "line " << i << " of some length to fill the file";
        log::flush();
        ::testing::internal::GetCapturedStdout();
    }

    // gtest builds a new fixture object for each test, so tests that count directory entries see
    // just their own files.
    scratch_dir dir;
    const std::string started = std::string("TarnelSQL ") + version + " initialized";
};

TEST_F(logging, console_is_silent_without_verbose) {
    ::testing::internal::CaptureStdout();
    // Set up after the capture has begun, so that a start line would be caught too.
    log::init_console(false);
    LOG(INFO) << "hidden";
    LOG(DEBUG) << "hidden too";
    log::end();
    // Without verbose even the start and end lines stay off the console, not just the two messages
    // above.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(logging, console_with_verbose) {
    ::testing::internal::CaptureStdout();
    log::init_console(true);
    LOG(DEBUG) << "a debug line";
    log::end();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, started)) << out;
    // A line carries the thread name, a level letter and, for debug, the source file. The search
    // stops before the line number so that edits to this file do not break it.
    EXPECT_TRUE(contains(out, "[Main Thread] D (log_test.cpp:")) << out;
    EXPECT_TRUE(contains(out, std::string("TarnelSQL ") + version + " ended")) << out;
}

TEST_F(logging, gateway_start_and_end_lines) {
    for (bool debug : {false, true}) {
        fs::path file = dir.path() / (debug ? "debug.log" : "plain.log");
        // One megabyte is far more than these few lines need, so nothing rotates and the start and
        // end lines stay in the same file.
        init(file, debug, 2, 1 << 20);
        // Renamed between start and end, so the two lines must show different thread names. This
        // proves that the name is taken when a line is written, not at setup.
        log::set_thread_name("worker 1");
        ::testing::internal::CaptureStdout();
        log::end();
        log::flush();
        ::testing::internal::GetCapturedStdout();
        // The tests share this thread, and later ones expect its default name.
        log::set_thread_name("Main Thread");
        std::string text = read_file(file);
        EXPECT_TRUE(contains(text, "[Main Thread] I " + started)) << text;
        EXPECT_TRUE(contains(text, std::string("[worker 1] I TarnelSQL ") + version + " ended")) << text;
        // Comparing with debug checks both directions: the build details must be there in debug
        // mode and must be missing without it.
        EXPECT_EQ(contains(text, std::string("build-tag: ") + tag), debug) << text;
        EXPECT_EQ(contains(text, std::string("build-type: ") + build_type), debug) << text;
        EXPECT_EQ(contains(text, std::string("revision: ") + revision), debug) << text;
        if (debug) {
            EXPECT_TRUE(contains(text, "D (log.cpp:")) << text;
        }
    }
}

TEST_F(logging, full_file_rolls_out_into_numbered_files) {
    fs::path file = dir.path() / "x.log";
    // With 300 bytes a file and two old files kept, the 60 lines below roll over several times, so
    // the oldest lines are dropped.
    init(file, false, 2, 300);
    write_lines(60);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(dir.path() / "x.log.1"));
    EXPECT_TRUE(fs::exists(dir.path() / "x.log.2"));
    EXPECT_FALSE(fs::exists(dir.path() / "x.log.3"));
    // The extra 200 bytes leave room for a line that carries the file past its limit.
    EXPECT_LE(fs::file_size(file), 300u + 200u);
    // Each older file holds earlier lines, and the last line is in the current file.
    int oldest = first_line_number(dir.path() / "x.log.2");
    // The file numbered 1 is the most recently rotated one, so higher numbers hold earlier lines.
    int older = first_line_number(dir.path() / "x.log.1");
    int current = first_line_number(file);
    EXPECT_LT(oldest, older);
    EXPECT_LT(older, current);
    EXPECT_TRUE(contains(read_file(file), "line 59 "));
}

TEST_F(logging, rotation_count_zero_keeps_no_old_files) {
    fs::path file = dir.path() / "x.log";
    init(file, false, 0, 300);
    write_lines(40);
    // The distance between the two iterators is the number of directory entries: only x.log itself
    // may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(logging, rotation_names_replace_the_extension) {
    fs::path file = dir.path() / "x.txt";
    init(file, false, 1, 300);
    write_lines(20);
    // The old file is named x.log.1, not x.txt.1: ".log" and the number take the place of the
    // original extension.
    EXPECT_TRUE(fs::exists(dir.path() / "x.log.1"));
}

TEST_F(logging, full_file_from_an_earlier_run_is_rotated_not_emptied) {
    std::string old_text(400, 'o');
    // With its line end the file has 401 bytes, over the limit of 300 before anything is logged.
    dir.file("x.log", old_text + "\n");
    dir.file("x.log.1", "older\n");
    dir.file("x.log.2", "oldest\n");
    // Setup alone must rotate: x.log becomes number 1, the former number 1 becomes number 2, and
    // the former number 2 is dropped because two old files are kept.
    init(dir.path() / "x.log", false, 2, 300);
    EXPECT_EQ(read_file(dir.path() / "x.log.1"), old_text + "\n");
    EXPECT_EQ(read_file(dir.path() / "x.log.2"), "older\n");
    EXPECT_TRUE(contains(read_file(dir.path() / "x.log"), started));
}

mode_t mode_of(const fs::path& path) {
    // Zeroed first, so that a failed stat gives mode 0, which matches none of the modes expected
    // below.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits.
    return st.st_mode & 07777;
}

// The log holds every statement: only its owner and group may read it, whoever made it.
TEST_F(logging, files_and_directories_are_made_private) {
    // With an empty mask the modes seen are those the logger asks for; a usual mask such as 022
    // would hide overly wide write permission. The mask belongs to the whole process, so it is put
    // back right after writing.
    const mode_t umask_before = ::umask(0);
    fs::path file = dir.path() / "made" / "here" / "x.log";
    init(file, false, 2, 300);
    write_lines(60);
    ::umask(umask_before);
    EXPECT_TRUE(fs::exists(dir.path() / "made" / "here" / "x.log.2"));
    // replace_extension changes the path it is called on, hence the copies. Rotated files are
    // checked too, since a file opened after a rollover needs the same mode as the first.
    const fs::path made_files[] = {file, fs::path(file).replace_extension(".log.1"),
                                   fs::path(file).replace_extension(".log.2")};
    for (const fs::path& made : made_files) {
        EXPECT_EQ(mode_of(made), 0640u) << made;
    }
    EXPECT_EQ(mode_of(dir.path() / "made"), 0750u);
    EXPECT_EQ(mode_of(dir.path() / "made" / "here"), 0750u);
}

// The name is the file's name and nothing else, whatever characters it holds.
TEST_F(logging, file_name_cannot_change_other_settings) {
    // The names contain what a settings parser or a file name pattern could act on: a quotation
    // mark, a line end followed by a Format setting, and percent placeholders.
    for (const std::string name : {"q\"uote.log", "line\n  Format = \"FORGED %msg\"\n.log", "per%%cent %1% x.log"}) {
        const fs::path file = dir.path() / name;
        init(file, false, 2, 100000);
        write_lines(1);
        ASSERT_TRUE(fs::exists(file)) << name;
        const std::string text = read_file(file);
        EXPECT_TRUE(contains(text, started)) << name;
        EXPECT_FALSE(contains(text, "FORGED")) << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << name;
        // Removed so that the count of one entry also holds for the next name.
        fs::remove(file);
    }
}

// Flushing from many threads while the file rolls over (the gateway flushes after every
// login): the sanitizer build reports any use of a replaced file stream.
TEST_F(logging, flushing_while_the_file_rolls_over) {
    fs::path file = dir.path() / "x.log";
    // The 2400 lines written below come to over 100000 bytes, so a limit of 1024 forces dozens of
    // rollovers while other threads are flushing.
    init(file, false, 3, 1024);
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                LOG(INFO) << "thread " << t << " login " << i << " failed for some user name";
                log::flush();
            }
        });
    }
    // The threads must have finished before the last flush and before the capture ends, or lines
    // could still arrive during the checks.
    for (auto& thread : threads) thread.join();
    log::flush();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(dir.path() / "x.log.3"));
    EXPECT_LE(fs::file_size(file), 1024u + 200u);
}

}  // namespace
}  // namespace tarnelsql
