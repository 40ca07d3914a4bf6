/*
 * Reads a layer mask from scene JSON, either as a number taken bit for bit or as a list of names
 * resolved through the field context.
 */
#include "host/physics/layer_mask.h"

namespace host {

FieldError FieldCodec<LayerMask>::read(const nlohmann::json& j, LayerMask& out, const FieldContext& ctx) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        const auto bits = j.get<std::int64_t>();
        // Unsigned values too large for int64 arrive negative and are refused here too.
        if (bits < 0 || bits > 0xffffffffLL) return "a layer mask number must fit in 32 bits, got " + j.dump();
        out.bits = static_cast<std::uint32_t>(bits);
        return {};
    }
    if (!j.is_array()) return "expected a list of layer names, got " + j.dump();
    // Filled aside so that a bad name leaves `out` untouched.
    LayerMask mask;
    for (const auto& name : j) {
        if (!name.is_string()) return "expected a layer name, got " + name.dump();
        const int layer = ctx.layerNamed(name.get<std::string>());
        if (layer < 0) return "no layer \"" + name.get<std::string>() + "\" in config/layers.json";
        mask.bits |= 1u << layer;
    }
    out = mask;
    return {};
}

}  // namespace host
