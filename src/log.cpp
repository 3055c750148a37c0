#include "log.h"

#include <boost/format.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "version.h"

INITIALIZE_EASYLOGGINGPP

namespace tarnelsql::log {

namespace {

const char* const main_thread = "Main Thread";

std::atomic<bool> debug_lines{false};
const char* const debug_format = "%datetime [%thread] %levshort (%fbase:%line) %msg";

// %1%: the log file's size limit in bytes. The file name is set through the library's
// interface, never pasted into this text, so no character of it can change a setting.
const char* const gateway_configuration =
    "\n\n"
    "* Global:\n"
    "  Format              = \"%%datetime [%%thread] %%levshort %%msg\"\n"
    "  Max_Log_File_Size   = %1%\n"
    "  Log_Flush_Threshold = 5         ## Flush after 5 lines\n"
    "  Subsecond_Precision = 3\n"
    "\n"
    "* Debug:\n"
    "  Format              = \"%%datetime [%%thread] %%levshort (%%fbase:%%line) %%msg\"\n"
    "\n"
    "* Trace:\n"
    "  Format              = \"%%datetime [%%thread] %%levshort (%%fbase:%%line) %%msg\"\n"
    "  Enabled             = false\n"
    "\n"
    "* Verbose:\n"
    "  Enabled             = false\n";

// The log holds every statement: make its directory 0750 and the file itself 0640 before the
// library opens it (the library would use 0773 and 0644 less the umask). False, with errno
// set, when the file cannot be opened for writing.
bool create_log_file(const char* filename) noexcept {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(filename).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) {
        fs::path partial;
        for (const fs::path& part : parent) {
            partial /= part;
            mkdir(partial.c_str(), 0750);  // an existing one stays as it is
        }
    }
    const int fd = open(filename, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0640);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Moves a full log file out of the way: x.log.N goes, each x.log.k becomes x.log.k+1 and
// the file itself becomes x.log.1. Runs inside the logging call that filled the file, so a
// failure is reported and skipped, never thrown.
void rotate(const char* filename, int num) noexcept {
    namespace fs = std::filesystem;
    try {
        std::vector<fs::path> names{fs::path(filename)};
        for (int i = 1; i <= num; ++i) {
            fs::path name(filename);
            names.push_back(name.replace_extension(".log." + std::to_string(i)));
        }
        for (std::size_t i = names.size() - 1; i > 0; --i) {
            std::error_code ec;
            fs::remove(names[i], ec);
            if (ec) std::cerr << "Cannot remove old log file " << names[i] << ": " << ec.message() << std::endl;
            if (fs::exists(fs::symlink_status(names[i - 1], ec))) {
                fs::rename(names[i - 1], names[i], ec);
                if (ec) std::cerr << "Cannot rotate log file " << names[i - 1] << ": " << ec.message() << std::endl;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "Cannot rotate log file " << filename << ": " << e.what() << std::endl;
    }
    create_log_file(filename);
}

void start_lines() { LOG(INFO) << "TarnelSQL " << version << " initialized"; }

}  // namespace

void init_console(bool debug) {
    debug_lines = debug;
    el::Configurations conf;
    conf.setToDefault();
    conf.set(el::Level::Global, el::ConfigurationType::ToFile, "false");
    conf.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, debug ? "true" : "false");
    // Lines that go nowhere are not even built: building them costs more than a statement's
    // parse. A fatal line still ends the program.
    conf.set(el::Level::Global, el::ConfigurationType::Enabled, debug ? "true" : "false");
    conf.set(el::Level::Fatal, el::ConfigurationType::Enabled, "true");
    conf.set(el::Level::Global, el::ConfigurationType::LogFlushThreshold, "1");
    conf.set(el::Level::Debug, el::ConfigurationType::Format, debug_format);
    el::Loggers::reconfigureLogger("default", conf);
    el::Helpers::setThreadName(main_thread);
    start_lines();
}

void init(const std::string& file, bool debug, int num_rotate, std::size_t size) {
    debug_lines = debug;
    el::Configurations conf;
    conf.setToDefault();
    conf.parseFromText((boost::format(gateway_configuration) % size).str());
    conf.set(el::Level::Global, el::ConfigurationType::Filename, file);
    conf.set(el::Level::Debug, el::ConfigurationType::Enabled, debug ? "true" : "false");
    el::Loggers::addFlag(el::LoggingFlag::LogDetailedCrashReason);
    el::Loggers::addFlag(el::LoggingFlag::StrictLogFileSizeCheck);
    el::Loggers::addFlag(el::LoggingFlag::ColoredTerminalOutput);
    el::Helpers::installPreRollOutCallback([num_rotate](const char* name, std::size_t) { rotate(name, num_rotate); });
    el::Helpers::setThreadName(main_thread);
    // The library empties a file already at its limit when it opens it, without the
    // roll-out callback: rotate it first so the last run's lines are kept.
    std::error_code ec;
    auto current = std::filesystem::file_size(file, ec);
    if (!ec && size > 0 && current >= size) rotate(file.c_str(), num_rotate);
    // The log is the record of every statement: no gateway runs without it.
    if (!create_log_file(file.c_str()))
        throw std::runtime_error("cannot open the log file " + file + ": " + std::strerror(errno));
    el::Loggers::reconfigureLogger("default", conf);
    start_lines();
    LOG(DEBUG) << "build-tag: " << tag;
    LOG(DEBUG) << "build-type: " << build_type;
    LOG(DEBUG) << "revision: " << revision;
}

void end() { LOG(INFO) << "TarnelSQL " << version << " ended"; }

// Through the logger, under the lock its writes and its file roll-over take: the registry's
// flushAll would flush a stream that a roll-over on another thread is replacing.
void flush() {
    if (el::Logger* logger = el::Loggers::getLogger("default", false)) logger->flush();
}

bool enabled(el::Level level) {
    static el::Logger* const logger = el::Loggers::getLogger("default");
    return logger->typedConfigurations()->enabled(level);
}

void set_thread_name(const std::string& name) {
    if (!name.empty()) el::Helpers::setThreadName(name);
}

el::base::type::StoragePointer storage() { return el::Helpers::storage(); }

bool debug_enabled() { return debug_lines; }

}  // namespace tarnelsql::log
