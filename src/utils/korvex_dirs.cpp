/*
 * Finds directories from environment variables, with fallbacks when one is unset or empty.
 * korvex_dir builds two of its defaults on home_dir, and both functions may end at the system's
 * temporary directory.
 */
#include "utils/korvex_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace tarnelsql::utils {

namespace {

std::string temporary_dir() {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    // The error_code overload reports failure without throwing, and "/tmp" then takes its place.
    return ec ? "/tmp" : dir.string();
}

}  // namespace

std::string home_dir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so found must be checked as well.
    // pw_dir points into buffer; the returned string copies it before buffer is destroyed.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return found->pw_dir;
    }
    return temporary_dir();
}

std::string korvex_dir(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    if (variable == "KORVEX_BASEDIR") return "/usr/local";
    if (variable == "KORVEX_LOCALDIR") return home_dir() + "/.config";
    if (variable == "KORVEX_LOGDIR") return home_dir() + "/.local/state";
    if (variable == "KORVEX_DATADIR") return temporary_dir();
    return {};
}

std::string korvex_fallbacks_help() {
    return "Unset, KORVEX_BASEDIR stands for /usr/local, KORVEX_LOCALDIR for ~/.config and KORVEX_LOGDIR\n"
           "for ~/.local/state; the defaults above show them as they will be used.";
}

}  // namespace tarnelsql::utils
