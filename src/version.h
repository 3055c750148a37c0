#pragma once
// Texts the build supplies: shown by --version and in the log's start lines.

namespace tarnelsql {

extern const char version[];
extern const char tag[];
extern const char build_type[];
extern const char revision[];

}  // namespace tarnelsql
