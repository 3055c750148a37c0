#pragma once
// The directories the KORVEX_* variables name, with a place of the user's own for each one
// that is unset, so that no path ever starts at the filesystem root by accident.
#include <string>

namespace tarnelsql::utils {

// The value of `variable` when set and not empty. Otherwise, for KORVEX_BASEDIR "/usr/local",
// KORVEX_LOCALDIR "~/.config", KORVEX_LOGDIR "~/.local/state" and KORVEX_DATADIR the system's
// temporary directory (the home directory from $HOME, else from the user database); for any
// other variable the empty text.
std::string korvex_dir(const std::string& variable);

// The home directory: $HOME when set and not empty, else the user database's entry, else the
// system's temporary directory.
std::string home_dir();

// One line for the help texts saying what unset KORVEX_* variables stand for.
std::string korvex_fallbacks_help();

}  // namespace tarnelsql::utils
