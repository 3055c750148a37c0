#pragma once
// A private MariaDB server for one test run: its own data directory and socket under a new
// temporary directory, no network port, no option files. Stopped by the destructor.
#include <sys/types.h>

#include <string>

namespace differential {

class mariadb_server {
public:
    // Throws std::runtime_error when the server does not answer within a minute.
    mariadb_server();
    ~mariadb_server();
    mariadb_server(const mariadb_server&) = delete;
    mariadb_server& operator=(const mariadb_server&) = delete;

    const std::string& socket() const { return _socket; }

private:
    void stop();

    pid_t _pid = -1;
    std::string _directory;
    std::string _socket;
};

}  // namespace differential
