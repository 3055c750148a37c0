#pragma once
// Where the embedded engine keeps its private data directory, made so that other local users
// can neither swap it nor make us use a directory of their choice.
#include <boost/filesystem/path.hpp>

namespace tarnelsql::mysql {

// $KORVEX_DATADIR/tarnelsql/tmp, or tarnelsql in the system's temporary directory; always
// absolute (a relative variable is taken from the working directory).
boost::filesystem::path get_basedir();

// The system's temporary directory ($TMPDIR or /tmp), made absolute.
boost::filesystem::path temporary_directory();

struct basedir {
    boost::filesystem::path path;
    // Made with mkdtemp for this process alone (remove it with the data directory).
    bool is_private = false;
};

// The base directory `wanted`, made with mode 01777 (missing parents with the default mode)
// when it does not exist. An existing one is used only when it is a real directory owned by
// us or root that others cannot write into, or that is sticky, and every directory above it
// is so too; otherwise a private directory
// made with mkdtemp in the temporary directory is used. Throws
// boost::filesystem::filesystem_error when `wanted` cannot be made.
basedir prepare_basedir(const boost::filesystem::path& wanted);

// Whether an existing `dir` is safe to make our data directory in (the rule above, for `dir`
// and each directory above it).
bool is_safe_basedir(const boost::filesystem::path& dir);

// A fresh directory with mode 0700 in `base`, named by four groups of four random hexadecimal
// digits joined by hyphens. Throws boost::filesystem::filesystem_error, also when the name
// exists.
boost::filesystem::path make_datadir(const boost::filesystem::path& base);

// Removes `path` and everything below it without following links, using only calls that are
// safe in a signal handler. Returns whether `path` is gone.
bool remove_tree_signal_safe(const char* path) noexcept;

}  // namespace tarnelsql::mysql
