#pragma once
// MySQL character set numbers the gateway announces and describes columns with.
#include <cstdint>

namespace tarnelsql {
namespace mysql {
namespace charset {

constexpr uint8_t latin1_swedish_ci = 8;
constexpr uint8_t utf8_general_ci = 33;
constexpr uint8_t binary = 63;

}  // namespace charset
}  // namespace mysql
}  // namespace tarnelsql
