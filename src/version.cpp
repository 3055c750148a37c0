/*
 * Gives the build's macros, or fallback texts where they are undefined, to the program as
 * constants.
 */
#include "version.h"

#ifndef QUERYLATHE_VERSION
#define QUERYLATHE_VERSION "unknown"
#endif
#ifndef QUERYLATHE_TAG
#define QUERYLATHE_TAG "none"
#endif
#ifndef QUERYLATHE_BUILD_TYPE
#define QUERYLATHE_BUILD_TYPE "unknown"
#endif
#ifndef QUERYLATHE_REVISION
#define QUERYLATHE_REVISION "unknown"
#endif

namespace tarnelsql {

// The extern declarations in version.h give these const arrays external linkage; without that
// include they would be local here.
const char version[] = QUERYLATHE_VERSION;
const char tag[] = QUERYLATHE_TAG;
const char build_type[] = QUERYLATHE_BUILD_TYPE;
const char revision[] = QUERYLATHE_REVISION;

const char mysql_version[] = "10.0.0.17-TarnelSQL-MariaDB";

}  // namespace tarnelsql
