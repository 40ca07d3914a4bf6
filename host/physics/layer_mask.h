#pragma once
// A set of the 32 layers, as physics queries and collision filters take them.

#include <cstdint>

#include "host/reflect/field_codec.h"

namespace host {

struct LayerMask {
    std::uint32_t bits = 0;

    [[nodiscard]] bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    [[nodiscard]] static LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    [[nodiscard]] static LayerMask all() { return {0xffffffffu}; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

/// Scene data writes a mask as a list of layer names (["Ground", "Rock"]) or as a number.
template <>
struct FieldCodec<LayerMask> {
    static FieldError read(const nlohmann::json& j, LayerMask& out, const FieldContext& ctx);
};

}  // namespace host
