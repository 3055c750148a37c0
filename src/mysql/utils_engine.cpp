// The engine's server-only kinds of variables (SHOW_SYS, the status counters, ...) exist only
// when this header comes before every other engine header, mariadb.h included (it includes
// mariadb.h itself).
#include "sql_plugin.h"
#include "my_counter.h"
#include "set_var.h"
#include "sql_class.h"

#include <cstdint>
#include <optional>
#include <sstream>

#include "mysql/engine_text.h"
#include "mysql/utils.h"

namespace tarnelsql::mysql::utils {

namespace {

// Status counters live at an offset inside the thread context's counters.
const char* status_field(THD* thd, const char* offset) {
    return reinterpret_cast<const char*>(&thd->status_var) + reinterpret_cast<std::intptr_t>(offset);
}

template <typename T>
T read(const char* at) {
    return *reinterpret_cast<const T*>(at);
}

std::optional<std::string> value_to_string(THD* thd, SHOW_TYPE type, const char* value) {
    std::ostringstream out;
    out.precision(10);
    switch (type) {
        // These read at an offset inside the thread context's counters.
        case SHOW_LONG_STATUS: out << read<std::int64_t>(status_field(thd, value)); return out.str();
        case SHOW_LONGLONG_STATUS: out << read<std::uint64_t>(status_field(thd, value)); return out.str();
        case SHOW_UINT32_STATUS: out << read<std::uint32_t>(status_field(thd, value)); return out.str();
        case SHOW_DOUBLE_STATUS: out << read<double>(status_field(thd, value)); return out.str();
        case SHOW_MICROSECOND_STATUS:
            out << read<std::uint64_t>(status_field(thd, value)) / 1000000.0;
            return out.str();
        default: break;
    }
    // A variable without storage shows as empty rather than being read.
    if (!value) return std::string();
    switch (type) {
        case SHOW_UNDEF: break;
        case SHOW_BOOL:
        case SHOW_MY_BOOL: out << (*value ? "ON" : "OFF"); break;
        case SHOW_UINT: out << read<std::uint32_t>(value); break;
        case SHOW_SINT: out << read<std::int32_t>(value); break;
        case SHOW_SLONG:
        case SHOW_LONG_NOFLUSH: out << read<std::int64_t>(value); break;
        case SHOW_ULONG:
        case SHOW_ULONGLONG:
        // Row counts are unsigned: the largest one means "no limit".
        case SHOW_HA_ROWS: out << read<std::uint64_t>(value); break;
        case SHOW_SIZE_T: out << read<std::size_t>(value); break;
        case SHOW_SLONGLONG: out << read<std::int64_t>(value); break;
        case SHOW_DOUBLE: out << read<double>(value); break;
        case SHOW_CHAR: out << value; break;
        case SHOW_CHAR_PTR: {
            const char* text = read<const char*>(value);
            if (text) out << text;
            break;
        }
        case SHOW_LEX_STRING: out << text(read<LEX_CSTRING>(value)); break;
        case SHOW_HAVE: {
            static const char* const names[] = {"YES", "NO", "DISABLED"};
            const auto option = read<std::int32_t>(value);
            if (option >= 0 && option <= 2) out << names[option];
            break;
        }
        case SHOW_ATOMIC_COUNTER_UINT32_T:
            out << static_cast<std::uint32_t>(*reinterpret_cast<const Atomic_counter<uint32_t>*>(value));
            break;
        // Computed values (Uptime, Queries, ...) and arrays of variables have no text here.
        default: return std::nullopt;
    }
    return out.str();
}

}  // namespace

std::optional<std::string> get_var_value(THD* thd, const st_mysql_show_var* var) {
    if (var->type == SHOW_SYS) {
        const auto* system = static_cast<const sys_var*>(var->value);
        const LEX_CSTRING base{"", 0};
        const uchar* value = system->value_ptr(thd, SHOW_OPT_SESSION, &base);
        return value_to_string(thd, system->show_type(), reinterpret_cast<const char*>(value));
    }
    return value_to_string(thd, var->type, static_cast<const char*>(var->value));
}

}  // namespace tarnelsql::mysql::utils
