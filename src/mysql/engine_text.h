#pragma once
// The engine's counted strings as our text. Engine-side: included only by *_engine.cpp files,
// after "mariadb.h", like the engine's own headers.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "m_string.h"

#include <string>
#include <string_view>

namespace tarnelsql::mysql {

// The string's bytes; an absent string (no pointer) is empty text.
inline std::string text(const LEX_CSTRING& s) { return s.str ? std::string(s.str, s.length) : std::string(); }

// The same bytes without a copy, for comparing.
inline std::string_view text_view(const LEX_CSTRING& s) {
    return s.str ? std::string_view(s.str, s.length) : std::string_view();
}

}  // namespace tarnelsql::mysql
