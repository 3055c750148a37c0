#include "command_log.h"

#include <stdexcept>

#include "document.h"

namespace standin {

command_log::command_log(const std::string& path) {
    if (path.empty()) return;
    _file = std::fopen(path.c_str(), "a");
    if (!_file) throw std::runtime_error("cannot open command log " + path);
}

command_log::~command_log() {
    if (_file) std::fclose(_file);
}

void command_log::write(const std::string& db, const std::string& user, const bson_t* command) {
    if (!_file) return;
    document line;
    BSON_APPEND_UTF8(line.get(), "db", db.c_str());
    BSON_APPEND_UTF8(line.get(), "user", user.c_str());
    BSON_APPEND_DOCUMENT(line.get(), "command", command);
    std::string text = line.to_json();
    std::lock_guard<std::mutex> lock(_mutex);
    std::fprintf(_file, "%s\n", text.c_str());
    std::fflush(_file);
}

}  // namespace standin
