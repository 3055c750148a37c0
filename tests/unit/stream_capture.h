#pragma once
// Test helpers: capture a standard stream, feed standard input, make a scratch directory.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace tarnelsql::testing {

// Redirects a stream into a string for its lifetime.
class stream_capture {
public:
    explicit stream_capture(std::ios& stream) : _stream(stream), _saved(stream.rdbuf(_buffer.rdbuf())) {}
    ~stream_capture() { _stream.rdbuf(_saved); }
    std::string text() const { return _buffer.str(); }

private:
    std::ios& _stream;
    std::stringstream _buffer;
    std::streambuf* _saved;
};

// A fresh directory under the system's temporary directory, removed with its contents.
class scratch_dir {
public:
    scratch_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "querylathe-test-XXXXXX").string();
        _path = mkdtemp(pattern.data());
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }
    std::string file(const std::string& name, const std::string& content) const {
        auto name_path = _path / name;
        std::filesystem::create_directories(name_path.parent_path());
        std::ofstream(name_path, std::ios::binary) << content;
        return name_path.string();
    }

private:
    std::filesystem::path _path;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tarnelsql::testing
