#pragma once
// The translator's two statement sources besides the command line: blocks of lines from
// standard input, and the interactive prompt.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tarnelsql {

using translate_fn = std::function<void(const std::string& sql)>;

// Consecutive non-empty lines form one statement, each followed by "\n"; an empty line (or
// one of only blanks and tabs) translates it and writes one more line end to `out`, and so
// does the end of input. Lines end with LF or CRLF; the CR is not part of the statement.
void run_noninteractive(std::istream& in, std::ostream& out, const translate_fn& translate);

// The keywords offered for a buffer: "i" gives "insert"; "s" gives "select", "set", "show".
std::vector<std::string> completion(const std::string& buffer);

// Reads lines at the prompt "querylathe> " until end of input (or Ctrl-C), keeping the
// history in `history_path` (none when empty). Empty lines and lines that begin with "/"
// are ignored.
void run_interactive(const std::string& history_path, const translate_fn& translate);

}  // namespace tarnelsql
