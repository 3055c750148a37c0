#pragma once
// MySQL's strict mode fails a statement that writes rows at the first conversion warning,
// also where the value is only read (WHERE, HAVING). The values that no row decides are
// computed here by the engine, as MySQL computes them. A constant sort key is never computed
// (MariaDB drops it), and a join condition MariaDB decides before strict mode applies.
struct LEX;

namespace tarnelsql::query {

// Computes every constant of every SELECT of `statement` as strict mode does; the first
// conversion warning is raised as MariaDB's own error.
void check_strict_constants(LEX& statement);

}  // namespace tarnelsql::query
