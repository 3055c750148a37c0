#pragma once
// Texts the build supplies: shown by --version and in the log's start lines.

namespace tarnelsql {

extern const char version[];
extern const char tag[];
extern const char build_type[];
extern const char revision[];
// The server version clients are told: @@version and VERSION() answer it, and the handshake
// announces it after "5.5.5-", which marks a server of version 10 or later to MySQL clients.
// "MariaDB" in it tells clients the dialect they speak: without it they take the gateway for
// a MySQL 8 and ask for variables the engine does not have (@@transaction_isolation).
extern const char mysql_version[];

}  // namespace tarnelsql
