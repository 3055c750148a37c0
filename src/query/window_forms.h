#pragma once
// Window definitions MariaDB refuses (a frame on a ranking function, a ranking without
// ORDER BY, frame bounds in the wrong order, an offset RANGE over several keys, NTILE of no
// positive constant) are refused with MariaDB's own errors, and the window functions the
// server has no operator for by the function's name, when the statement is read.
class Item_window_func;

namespace tarnelsql::query {

// Throws window_form_error or not_supported; returns for a window the stage can build.
void check_window_form(Item_window_func* item);

}  // namespace tarnelsql::query
