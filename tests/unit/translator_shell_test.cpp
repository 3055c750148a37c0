// The translator as a shell pipeline runs it: signals in the middle of a run, libmongoc's
// shared-memory counters, output that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "stream_capture.h"

namespace tarnelsql::testing {
namespace {

struct shell_result {
    int status = -1;
    std::string out;
};

// Starts the translator under the pid of this script. A counters file left by a killed process
// whose pid has come round again makes libmongoc warn on standard error as it loads; that pid
// is ours now, so its stale file is removed first.
const char* const translator_script = R"sh(#!/bin/sh
rm -f /dev/shm/mongoc-$$
exec "$QUERYLATHE" "$@"
)sh";

// Runs `script` with bash; $Q is the translator, $S the example schema, and the engine's base
// directory and the home directory are `scratch`. libmongoc's counters are left at the
// library's default, as a user's shell leaves them.
shell_result run_shell(const scratch_dir& scratch, const std::string& script) {
    const std::string path = scratch.file("script.sh", script);
    const std::string translator = scratch.file("querylathe.sh", translator_script);
    std::filesystem::permissions(translator, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const std::string command = "cd '" + scratch.path().string() + "' && env -u MONGOC_DISABLE_SHM QUERYLATHE='" +
                                QUERYLATHE_BINARY + "' Q='" + translator + "' S='" +
                                TEST_DATA_DIR "/../examples/schema.json" + "' KORVEX_DATADIR=. HOME=. bash '" + path +
                                "'";
    shell_result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::size_t engine_dirs_left(const scratch_dir& scratch) {
    const auto base = scratch.path() / "tarnelsql" / "tmp";
    if (!std::filesystem::exists(base)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(base), {}));
}

// Starts the translator on standard input from a pipe that stays open, waits for the first
// statement's pipeline, reports whether libmongoc's counters file exists, sends the signal
// and prints the exit status.
const char* const signal_script = R"sh(
mkfifo in
"$Q" --schema "$S" --noninteractive < in > out 2> err &
pid=$!
exec 3> in
printf 'SELECT id FROM sales\n\n' >&3
for i in $(seq 600); do grep -q aggregate out && break; sleep 0.1; done
grep -q aggregate out || echo "no pipeline"
test -e /dev/shm/mongoc-$pid && echo "counters file"
kill -$SIG $pid
wait $pid
echo "status $?"
exec 3>&-
test -e /dev/shm/mongoc-$pid && echo "counters file left"
cat err
)sh";

TEST(translator_shell, signal_during_standard_input_run_ends_it_and_removes_the_engine_files) {
    struct signal_case {
        const char* signal;
        int status;
    };
    for (const signal_case& c : {signal_case{"INT", 130}, signal_case{"TERM", 143}, signal_case{"HUP", 129}}) {
        scratch_dir scratch;
        const auto r = run_shell(scratch, std::string("SIG=") + c.signal + "\n" + signal_script);
        EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n") << c.signal;
        EXPECT_EQ(engine_dirs_left(scratch), 0u) << c.signal;
    }
}

TEST(translator_shell, output_that_cannot_be_written_ends_the_run_with_a_message) {
    struct write_case {
        const char* name;
        const char* script;
        const char* expected;
    };
    const write_case cases[] = {
        {"full_device",
         R"sh("$Q" --schema "$S" -s 'SELECT id FROM sales' > /dev/full 2> err; echo "status $?"; cat err)sh",
         "status 2\nquerylathe: cannot write the output: No space left on device\n"},
        // A counters file of a killed process under the pid the translator then runs with.
        {"full_device_after_a_stale_counters_file",
         R"sh(( touch /dev/shm/mongoc-$BASHPID; exec "$Q" --schema "$S" -s 'SELECT id FROM sales' > /dev/full 2> err )
              echo "status $?"; cat err)sh",
         "status 2\nquerylathe: cannot write the output: No space left on device\n"},
        {"full_device_standard_input",
         R"sh(printf 'SELECT 1\n\nSELECT 2\n' | "$Q" --noninteractive > /dev/full 2> err; echo "status $?"; cat err)sh",
         "status 2\nquerylathe: cannot write the output: No space left on device\n"},
        // The reader is gone after one byte: the run ends at once, so the failing statement at
        // the end of the input is never reached.
        {"closed_pipe",
         R"sh({ for i in $(seq 5000); do printf 'SELECT %d\n\n' $i; done; printf 'SELEC 1\n'; } |
              "$Q" --noninteractive 2> err | head -c 1 > /dev/null
              echo "status ${PIPESTATUS[1]}"; cat err)sh",
         "status 2\nquerylathe: cannot write the output: Broken pipe\n"},
    };
    for (const auto& c : cases) {
        scratch_dir scratch;
        const auto r = run_shell(scratch, c.script);
        EXPECT_EQ(r.out, c.expected) << c.name;
        EXPECT_EQ(engine_dirs_left(scratch), 0u) << c.name;
    }
}

}  // namespace
}  // namespace tarnelsql::testing
