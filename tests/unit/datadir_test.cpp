/*
 * Checks on a real file system which base directory follows from the environment, when an existing
 * one is used or replaced by a private one, and how data directories are made and removed. Each
 * test works in a scratch directory made in SetUp and removed in TearDown. The helper prepare()
 * points TMPDIR there while it calls prepare_basedir, so that private replacements land in the
 * scratch directory too, and notes them for removal. Cases with another user's directory need root
 * and are skipped without it.
 */
#include "mysql/datadir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <optional>

#include "../common/datadir_name.h"

namespace fs = boost::filesystem;
using namespace tarnelsql::mysql;

namespace {

// Reads the entry itself with lstat, so a link is not followed. The mask drops the file type but
// keeps the sticky bit, which lets a shared directory compare equal to 01777.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets or clears an environment variable for one test.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : _name(name) {
        // The old value is copied because setenv may invalidate the pointer from getenv. A
        // variable that was not set leaves _old empty, so the destructor can tell it from one set
        // to an empty text.
        if (const char* old = getenv(name)) _old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~scoped_env() { _old ? setenv(_name, _old->c_str(), 1) : unsetenv(_name); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

class datadir_test : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X, so this must be a writable array.
        char name[] = "/tmp/datadir-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        _scratch = name;
    }
    void TearDown() override {
        for (const auto& p : _made) fs::remove_all(p);
        fs::remove_all(_scratch);
    }
    // A directory with `mode`, owned by `uid` when that is not -1.
    fs::path make_dir(const std::string& name, mode_t mode, uid_t uid = static_cast<uid_t>(-1)) {
        const fs::path dir = _scratch / name;
        EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
        // The umask cuts the mode given to mkdir, so the wanted one is set afterwards: under umask
        // 022 a plain mkdir with 0777 would give 0755.
        EXPECT_EQ(chmod(dir.c_str(), mode), 0);
        if (uid != static_cast<uid_t>(-1)) {
            EXPECT_EQ(chown(dir.c_str(), uid, static_cast<gid_t>(-1)), 0);
        }
        return dir;
    }
    basedir prepare(const fs::path& wanted) {
        scoped_env tmpdir("TMPDIR", _scratch.c_str());
        basedir base = prepare_basedir(wanted);
        if (base.is_private) _made.push_back(base.path);
        return base;
    }

    fs::path _scratch;
    std::vector<fs::path> _made;
};

TEST_F(datadir_test, basedir_follows_korvex_datadir) {
    {
        scoped_env env("KORVEX_DATADIR", "/srv/korvex");
        EXPECT_EQ(get_basedir(), fs::path("/srv/korvex/tarnelsql/tmp"));
    }
    {
        scoped_env env("KORVEX_DATADIR", nullptr);
        scoped_env tmpdir("TMPDIR", _scratch.c_str());
        EXPECT_EQ(get_basedir(), _scratch / "tarnelsql");
    }
    {
        // A variable that is set but empty must give the same directory as one that is not set.
        scoped_env env("KORVEX_DATADIR", "");
        scoped_env tmpdir("TMPDIR", _scratch.c_str());
        EXPECT_EQ(get_basedir(), _scratch / "tarnelsql");
    }
}

// The engine would resolve a relative data directory against its own base directory.
TEST_F(datadir_test, relative_directories_are_made_absolute) {
    const fs::path here = fs::current_path();
    {
        scoped_env env("KORVEX_DATADIR", "rel/k");
        EXPECT_EQ(get_basedir(), here / "rel/k/tarnelsql/tmp");
    }
    {
        scoped_env env("KORVEX_DATADIR", nullptr);
        scoped_env tmpdir("TMPDIR", "rel/t");
        // The system's temporary directory must exist to be used at all.
        fs::create_directories("rel/t");
        EXPECT_EQ(get_basedir(), here / "rel/t/tarnelsql");
        EXPECT_EQ(temporary_directory(), here / "rel/t");
        // These directories lie under the working directory, where TearDown does not reach them.
        fs::remove_all("rel");
    }
}

// Whoever may rename entries of a directory above could swap the base directory.
TEST_F(datadir_test, basedir_inside_a_directory_others_can_change_is_not_used) {
    struct parent_case {
        const char* name;
        mode_t parent_mode;
        bool parent_of_other_user;
        bool used;
    };
    // The sticky bit lets only the owner of an entry, the owner of the directory or root rename
    // that entry, so an own parent passes with 01777 but not with 0777. It does not bind the
    // directory's owner, so another user's parent is refused with or without it.
    const parent_case cases[] = {
        {"own-parent", 0755, false, true},
        {"own-sticky-parent", 01777, false, true},
        {"world-writable-parent", 0777, false, false},
        {"other-users-parent", 0755, true, false},
        {"other-users-sticky-parent", 01777, true, false},
    };
    const bool root = geteuid() == 0;
    for (const auto& c : cases) {
        if (c.parent_of_other_user && !root) continue;  // needs chown
        const fs::path parent =
            make_dir(c.name, c.parent_mode, c.parent_of_other_user ? 65534 : static_cast<uid_t>(-1));
        const fs::path dir = parent / "base";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        EXPECT_EQ(is_safe_basedir(dir), c.used) << c.name;
        // The directory between is 0700 and made by the test itself, so only a check that climbs
        // past the direct parent can refuse this one.
        const fs::path deeper = dir / "deeper";
        ASSERT_EQ(mkdir(deeper.c_str(), 0700), 0);
        EXPECT_EQ(is_safe_basedir(deeper), c.used) << c.name << " two levels up";
        EXPECT_EQ(prepare(deeper).is_private, !c.used) << c.name;
    }
}

TEST_F(datadir_test, missing_basedir_is_made_shared_and_sticky) {
    // No level below the scratch directory exists yet, so the parents must be made as well. The
    // mode must come out as the full 01777, even where a umask of 022 would leave 01755.
    const fs::path wanted = _scratch / "korvex" / "tarnelsql" / "tmp";
    const basedir base = prepare(wanted);
    EXPECT_EQ(base.path, wanted);
    EXPECT_FALSE(base.is_private);
    EXPECT_EQ(mode_of(wanted), 01777);
}

TEST_F(datadir_test, existing_basedir_used_only_when_safe) {
    struct basedir_case {
        const char* name;
        mode_t mode;
        bool as_other_user;
        bool used;
    };
    // Others can read an own 0755 directory but not change its entries, so it is used. Another
    // user's directory is refused even when sticky, as its owner could still replace what is
    // inside.
    const basedir_case cases[] = {
        {"own-private", 0700, false, true},   {"own-shared-sticky", 01777, false, true},
        {"own-readable", 0755, false, true},  {"own-world-writable", 0777, false, false},
        {"other-sticky", 01777, true, false}, {"other-world-writable", 0777, true, false},
    };
    const bool root = geteuid() == 0;
    for (const auto& c : cases) {
        if (c.as_other_user && !root) continue;  // needs chown
        const fs::path dir = make_dir(c.name, c.mode, c.as_other_user ? 65534 : static_cast<uid_t>(-1));
        const basedir base = prepare(dir);
        EXPECT_EQ(base.is_private, !c.used) << c.name;
        if (!c.used) {
            // A replacement goes directly into the temporary directory, which is _scratch during
            // prepare().
            EXPECT_EQ(base.path.parent_path(), _scratch) << c.name;
            EXPECT_EQ(mode_of(base.path), 0700) << c.name;
        }
        // The mode of a directory we did not make is never changed.
        EXPECT_EQ(mode_of(dir), c.mode) << c.name;
    }
}

TEST_F(datadir_test, link_or_file_as_basedir_gives_private_directory) {
    // The target has a mode that is accepted when the directory is named directly, so it is the
    // link that causes the refusal.
    const fs::path target = make_dir("target", 0755);
    const fs::path link = _scratch / "link";
    fs::create_symlink(target, link);
    const basedir through_link = prepare(link);
    EXPECT_TRUE(through_link.is_private);
    EXPECT_NE(through_link.path, link);

    const fs::path file = _scratch / "file";
    std::ofstream(file.string()) << "x";
    EXPECT_TRUE(prepare(file).is_private);
}

TEST_F(datadir_test, basedir_that_cannot_be_made_throws) {
    // A regular file stands where a parent directory is needed, so not even root can make the
    // path. This case throws, while an unfit entry at the wanted path itself gives a private
    // directory.
    const fs::path file = _scratch / "file";
    std::ofstream(file.string()) << "x";
    EXPECT_THROW(prepare(file / "tarnelsql" / "tmp"), fs::filesystem_error);
}

TEST_F(datadir_test, data_directories_are_fresh_and_private) {
    const fs::path first = make_datadir(_scratch);
    const fs::path second = make_datadir(_scratch);
    EXPECT_NE(first, second);
    for (const auto& dir : {first, second}) {
        EXPECT_EQ(dir.parent_path(), _scratch);
        EXPECT_TRUE(is_datadir_name(dir.filename().string())) << dir;
        EXPECT_EQ(mode_of(dir), 0700);
    }
    EXPECT_THROW(make_datadir(_scratch / "missing"), fs::filesystem_error);
}

TEST_F(datadir_test, signal_safe_removal_removes_the_tree_but_not_link_targets) {
    // This directory lies beside the tree and is reached from it only through a link. Removal must
    // delete the link itself; following it would delete the file keep.
    const fs::path outside = make_dir("outside", 0755);
    std::ofstream((outside / "keep").string()) << "x";
    const fs::path tree = _scratch / "tree";
    fs::create_directories(tree / "a" / "b" / "c");
    for (int i = 0; i < 300; ++i) std::ofstream((tree / "a" / ("file" + std::to_string(i))).string()) << i;
    std::ofstream((tree / "a" / "b" / "c" / "deep").string()) << "x";
    fs::create_symlink(outside, tree / "link-to-outside");

    EXPECT_TRUE(remove_tree_signal_safe(tree.c_str()));
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_TRUE(remove_tree_signal_safe(tree.c_str()));  // already gone
}

}  // namespace
