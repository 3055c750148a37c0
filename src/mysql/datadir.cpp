#include "mysql/datadir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "log.h"

namespace fs = boost::filesystem;

namespace tarnelsql::mysql {

namespace {

[[noreturn]] void throw_errno(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, boost::system::error_code(errno, boost::system::system_category()));
}

// Deep enough for anything the engine writes, small enough for a signal handler's stack.
constexpr int max_depth = 16;

void remove_contents(int dirfd, int depth) noexcept {
    if (depth > max_depth) return;
    alignas(dirent64) char buf[1024];
    // Entries shift while we unlink, so read again until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(dirfd, 0, SEEK_SET) != 0) return;
        ssize_t n;
        while ((n = getdents64(dirfd, buf, sizeof buf)) > 0) {
            for (ssize_t off = 0; off < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buf + off);
                off += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                if (unlinkat(dirfd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR) continue;
                const int sub = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    remove_contents(sub, depth + 1);
                    close(sub);
                }
                if (unlinkat(dirfd, name, AT_REMOVEDIR) == 0) removed = true;
            }
        }
    }
}

// Owned by us or root, and not writable by others unless sticky.
bool nobody_else_can_change(const struct stat& st) {
    if (st.st_uid != geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & S_ISVTX) || !(st.st_mode & S_IWOTH);
}

}  // namespace

fs::path get_basedir() {
    const char* datadir = std::getenv("KORVEX_DATADIR");
    // An empty value would put the engine's files under the working directory. A relative one
    // is made absolute here: the engine would resolve it against its own base directory.
    if (datadir && *datadir) return fs::absolute(fs::path(datadir) / "tarnelsql" / "tmp");
    return temporary_directory() / "tarnelsql";
}

fs::path temporary_directory() { return fs::absolute(fs::temp_directory_path()); }

bool is_safe_basedir(const fs::path& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (!nobody_else_can_change(st)) return false;
    // Whoever can rename an entry of a directory above could swap the base directory itself.
    boost::system::error_code ec;
    const fs::path resolved = fs::canonical(fs::absolute(dir), ec);
    if (ec) return false;
    for (fs::path above = resolved.parent_path(); !above.empty(); above = above.parent_path()) {
        if (stat(above.c_str(), &st) != 0 || !nobody_else_can_change(st)) return false;
        if (above == above.root_path()) break;
    }
    return true;
}

basedir prepare_basedir(const fs::path& wanted) {
    struct stat st;
    if (lstat(wanted.c_str(), &st) != 0) {
        if (errno != ENOENT) throw_errno("Cannot use the base directory", wanted);
        if (wanted.has_parent_path()) fs::create_directories(wanted.parent_path());
        if (mkdir(wanted.c_str(), 01777) == 0) {
            // The umask cut the mode of the directory we just made; widen it through a handle on
            // that very directory so that a swapped path cannot redirect the change.
            const int fd = open(wanted.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                if (fstat(fd, &st) == 0 && st.st_uid == geteuid()) fchmod(fd, 01777);
                close(fd);
            }
        } else if (errno != EEXIST) {
            throw_errno("Cannot create the base directory", wanted);
        }
    }
    if (is_safe_basedir(wanted)) return {wanted, false};

    LOG(WARNING) << "Base directory " << wanted.string()
                 << " is a link, or others can change what is in it; using a private directory";
    std::string name = (temporary_directory() / "tarnelsql-XXXXXX").string();
    if (!mkdtemp(name.data())) throw_errno("Cannot create a private base directory", name);
    return {fs::path(name), true};
}

fs::path make_datadir(const fs::path& base) {
    const fs::path datadir = base / fs::unique_path("%%%%-%%%%-%%%%-%%%%");
    if (mkdir(datadir.c_str(), 0700) != 0) throw_errno("Cannot create the data directory", datadir);
    return datadir;
}

bool remove_tree_signal_safe(const char* path) noexcept {
    if (unlink(path) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR) return false;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    remove_contents(fd, 0);
    close(fd);
    return rmdir(path) == 0 || errno == ENOENT;
}

}  // namespace tarnelsql::mysql
