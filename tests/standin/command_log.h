#pragma once
// The commands the server received, one line of canonical extended JSON each:
//   {"db": database, "user": the connection's logged-in user or "", "command": body}
// Each line is flushed before the command is answered, so a client that has its reply can
// read the line.
#include <cstdio>
#include <mutex>
#include <string>

#include <bson/bson.h>

namespace standin {

class command_log {
public:
    // An empty path keeps no log. Throws std::runtime_error when the file cannot be opened.
    explicit command_log(const std::string& path);
    ~command_log();
    command_log(const command_log&) = delete;
    command_log& operator=(const command_log&) = delete;

    void write(const std::string& db, const std::string& user, const bson_t* command);

private:
    std::mutex _mutex;
    std::FILE* _file = nullptr;
};

}  // namespace standin
