// Start and end of the engine in processes of their own (the helper scenarios of main.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "../common/datadir_name.h"

namespace fs = boost::filesystem;

namespace {

// Runs the test program again as a helper process and checks what an engine start and end leave
// behind: exit status, error output and data directory. The constructor launches the scenario and
// takes the process id and directory from its first output line. wait() then collects the exit
// status, after which the error output is complete and the directory's absence can be checked. The
// fixture gives each test a scratch directory, so nothing is shared between runs.
struct helper_run {
    FILE* pipe = nullptr;
    pid_t pid = 0;
    fs::path datadir;
    fs::path stderr_file;

    // Starts the scenario with `env` (e.g. "KORVEX_DATADIR=/x") and reads its first line.
    helper_run(const std::string& mode, const std::string& env, const fs::path& scratch) {
        stderr_file = scratch / ("stderr-" + mode);
        // An inherited KORVEX_DATADIR is removed first, so that only the setting passed in counts.
        // The link /proc/self/exe is resolved here, because inside the command it would name
        // another program.
        const std::string command = "env -u KORVEX_DATADIR " + env + " '" +
                                    fs::read_symlink("/proc/self/exe").string() + "' --helper " + mode + " 2>'" +
                                    stderr_file.string() + "'";
        pipe = popen(command.c_str(), "r");
        char line[4096] = "";
        if (pipe && fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            // The line is split at its first blank: "123 /tmp/x" gives process 123 and directory
            // /tmp/x. Without such a line the id stays 0 and the directory empty, which is how a
            // failed start shows.
            const auto blank = text.find(' ');
            if (blank != std::string::npos) {
                pid = std::stoi(text.substr(0, blank));
                datadir = text.substr(blank + 1);
            }
        }
    }

    // The exit status, or -1 when the process did not exit normally.
    int wait() {
        const int status = pclose(pipe);
        // Cleared so that the destructor does not close the stream a second time. wait() may
        // therefore be called only once.
        pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string error_output() const {
        std::ifstream in(stderr_file.string());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ~helper_run() {
        // Covers a test that stops at a failed assertion before it has called wait().
        if (pipe) pclose(pipe);
    }
};

class engine_process : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/engine-process-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        _scratch = name;
    }
    void TearDown() override { fs::remove_all(_scratch); }

    fs::path _scratch;
};

TEST_F(engine_process, data_directory_under_korvex_datadir_removed_at_end) {
    const fs::path korvex = _scratch / "korvex";
    helper_run run("start-end", "KORVEX_DATADIR=" + korvex.string(), _scratch);
    EXPECT_EQ(run.wait(), 0) << run.error_output();
    EXPECT_EQ(run.datadir.parent_path(), korvex / "tarnelsql" / "tmp");
    EXPECT_TRUE(is_datadir_name(run.datadir.filename().string())) << run.datadir;
    EXPECT_FALSE(fs::exists(run.datadir));
    // The base directory stays, shared and sticky.
    struct stat st;
    ASSERT_EQ(stat((korvex / "tarnelsql" / "tmp").c_str(), &st), 0);
    // The mask drops the file type bits. 01777 is read, write and search for everybody plus the
    // sticky bit.
    EXPECT_EQ(st.st_mode & 07777, 01777);
}

TEST_F(engine_process, data_directory_under_temporary_directory_removed_at_end) {
    helper_run run("start-end", "TMPDIR=" + _scratch.string(), _scratch);
    EXPECT_EQ(run.wait(), 0) << run.error_output();
    EXPECT_EQ(run.datadir.parent_path(), _scratch / "tarnelsql");
    EXPECT_TRUE(is_datadir_name(run.datadir.filename().string())) << run.datadir;
    EXPECT_FALSE(fs::exists(run.datadir));
    EXPECT_TRUE(fs::is_directory(_scratch / "tarnelsql"));
}

TEST_F(engine_process, engine_starts_without_errmsg_file) {
    helper_run run("start-without-errmsg", "TMPDIR=" + _scratch.string(), _scratch);
    EXPECT_EQ(run.wait(), 0) << run.error_output();
    EXPECT_FALSE(fs::exists(run.datadir));
}

TEST_F(engine_process, second_start_refused) {
    helper_run run("start-twice", "TMPDIR=" + _scratch.string(), _scratch);
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.error_output(), "Check failed: [!_initialized] MySQL Embedded library already initialized\n");
    // A directory was reported, so the first start did succeed and the error belongs to the
    // second. Even this exit must remove it.
    EXPECT_FALSE(run.datadir.empty());
    EXPECT_FALSE(fs::exists(run.datadir));
}

TEST_F(engine_process, data_directory_that_cannot_be_made_ends_start_up) {
    // A plain file stands where the base directory should be, so no directory can be created below
    // it.
    const fs::path file = _scratch / "file";
    std::ofstream(file.string()) << "x";
    helper_run run("start-end", "KORVEX_DATADIR=" + file.string(), _scratch);
    EXPECT_EQ(run.wait(), 1);
    EXPECT_TRUE(run.datadir.empty());
    EXPECT_EQ(run.error_output().rfind("Check failed: [create data directory] ", 0), 0u) << run.error_output();
}

TEST_F(engine_process, signals_remove_the_data_directory) {
    struct signal_case {
        int signo;
        int status;
    };
    // The scenario sets Ctrl-C to end with 0, as at an interactive prompt.
    for (const auto& c :
         {signal_case{SIGINT, 0}, signal_case{SIGTERM, 128 + SIGTERM}, signal_case{SIGHUP, 128 + SIGHUP}}) {
        helper_run run("wait-for-signal", "TMPDIR=" + _scratch.string(), _scratch);
        // Has to stop the test: kill with process id 0 would signal the whole process group, the
        // test program included.
        ASSERT_GT(run.pid, 0) << run.error_output();
        // Seen before the signal, so that its absence afterwards means it was removed.
        EXPECT_TRUE(fs::is_directory(run.datadir));
        kill(run.pid, c.signo);
        // Ending by a signal is reported as 128 plus its number, for example 128 + 15 = 143 for
        // SIGTERM.
        EXPECT_EQ(run.wait(), c.status) << strsignal(c.signo);
        EXPECT_FALSE(fs::exists(run.datadir)) << strsignal(c.signo);
    }
}

}  // namespace
