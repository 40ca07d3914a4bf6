#pragma once
// The optional argument that travels with a message, a delayed call or a button binding.

#include <string>
#include <variant>

namespace host {

/// No argument, a float, an int or a text.
using Value = std::variant<std::monostate, float, int, std::string>;

[[nodiscard]] std::string describe(const Value& v);

}  // namespace host
