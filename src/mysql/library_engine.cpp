#include "mysql/library.h"

#include <mysql.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "check.h"
#include "log.h"
#include "mysql/datadir.h"
#include "mysql/thread_context.h"
#include "version.h"

namespace fs = boost::filesystem;

namespace tarnelsql::mysql {

fs::path library::_datadir;
bool library::_initialized = false;
std::string library::_lc_messages_option;

namespace {

// What a signal handler removes: the data directory, or the private base directory holding it.
// Filled before the engine starts, so a handler never sees a half-written path.
char removal_path[PATH_MAX];
volatile sig_atomic_t removal_armed = 0;
volatile sig_atomic_t sigint_exit_status = 128 + SIGINT;

std::vector<std::string> server_options;

void arm_removal(const fs::path& path) {
    if (path.native().size() >= sizeof removal_path) return;
    std::memcpy(removal_path, path.c_str(), path.native().size() + 1);
    removal_armed = 1;
}

extern "C" void end_on_signal(int signo) {
    library::remove_datadir_on_signal();
    _exit(signo == SIGINT ? sigint_exit_status : 128 + signo);
}

}  // namespace

void library::init(const std::string& lc_messages_dir) {
    // A failed start leaves no data directory behind.
    check::at_fatal_end(&library::remove_datadir);
    QL_FATAL_CHECK(!_initialized, "MySQL Embedded library already initialized");

    fs::path removal_root;
    try {
        const basedir base = prepare_basedir(get_basedir());
        _datadir = make_datadir(base.path);
        removal_root = base.is_private ? base.path : _datadir;
        arm_removal(removal_root);
    } catch (const fs::filesystem_error& e) {
        check::fail_fatal("create data directory", e.what(), __FILE__, __LINE__);
    }

    server_options = {
        "TarnelSQL",
        "--no-defaults",  // must come first: the engine reads no option file of the machine
        "--datadir=" + _datadir.string(),
        "--tmpdir=" + _datadir.string(),
        "--skip-grant-tables",
        "--innodb=OFF",
        "--default-storage-engine=MyISAM",
        // Small caches: we only parse, and they halve the start-up time.
        "--key-buffer-size=0",
        "--aria-pagecache-buffer-size=128K",
        "--query-cache-size=0",
        "--loose-feedback=OFF",
        "--performance-schema=OFF",
        // English is built into the engine; a messages directory is only read for others.
        "--lc-messages=en_US",
        "--log-warnings=0",
        "--silent-startup",
        "--character-set-server=utf8mb4",
        "--collation-server=utf8mb4_general_ci",
        // @@version and VERSION() answer what the handshake announces.
        std::string("--version=") + mysql_version,
    };
    if (!lc_messages_dir.empty()) {
        _lc_messages_option = "--lc-messages-dir=" + lc_messages_dir;
        server_options.push_back(_lc_messages_option);
    }
    std::vector<char*> argv;
    for (auto& option : server_options) argv.push_back(option.data());
    argv.push_back(nullptr);
    static const char* server_groups[] = {"embedded", "server", nullptr};

    // The engine sets the process umask to 006; keep ours.
    const mode_t umask_before = umask(0);
    umask(umask_before);
    const bool engine_started = mysql_library_init(static_cast<int>(server_options.size()), argv.data(),
                                                   const_cast<char**>(server_groups)) == 0;
    umask(umask_before);
    QL_FATAL_CHECK(engine_started, "Unable to initialize mysql library");
    _initialized = true;
    LOG(DEBUG) << "Embedded SQL engine started in " << _datadir.string();
}

void library::end() {
    if (!_initialized) return;
    // The starting thread's context must go before the engine it belongs to.
    thread_context::end_on_this_thread();
    _initialized = false;
    mysql_library_end();
    remove_datadir();
}

void library::init_thread() { mysql_thread_init(); }

void library::end_thread() {
    thread_context::end_on_this_thread();
    mysql_thread_end();
}

void library::remove_datadir() {
    if (!removal_armed) return;
    boost::system::error_code ec;
    fs::remove_all(fs::path(removal_path), ec);
    if (ec) LOG(WARNING) << "Cannot remove the engine's data directory " << removal_path << ": " << ec.message();
    removal_armed = 0;
}

void library::remove_datadir_on_signal() noexcept {
    if (removal_armed) remove_tree_signal_safe(removal_path);
}

void library::install_signal_handlers(int sigint_status) {
    sigint_exit_status = sigint_status;
    struct sigaction action {};
    action.sa_handler = end_on_signal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the process is gone.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
}

}  // namespace tarnelsql::mysql
