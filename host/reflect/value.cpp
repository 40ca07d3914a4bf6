/*
 * Turns a Value into readable text, giving "(none)" for no argument and putting quotes around
 * strings.
 */
#include "host/reflect/value.h"

#include <sstream>

namespace host {

std::string describe(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(float f) const {
            // Stream formatting prints 1.5 as 1.5, where std::to_string would give 1.500000.
            std::ostringstream s;
            s << f;
            return s.str();
        }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace host
