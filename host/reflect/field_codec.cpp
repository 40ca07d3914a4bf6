/*
 * Checks JSON values from scene data and turns them into numbers, float lists, rotations and
 * references. The helpers report failure as a message and success as an empty optional, which lets
 * the codecs pass an error straight up. References are resolved through the field's context, so a
 * path's meaning depends on where the field sits.
 */
#include "host/reflect/field_codec.h"

#include <cmath>

#include "host/data/json_file.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace host::detail {

std::string shown(const nlohmann::json& j) { return jsonForMessage(j); }

FieldError readNumber(const nlohmann::json& j, double& out, bool integral) {
    if (!j.is_number()) return std::string(integral ? "expected a whole number" : "expected a number") + ", got " + shown(j);
    out = j.get<double>();
    if (!std::isfinite(out)) return "expected a number, got " + shown(j);
    // 3.0 passes as a whole number and 3.5 does not. The range of the target type is left to the
    // caller, which checks it with fits.
    if (integral && std::floor(out) != out) return "expected a whole number, got " + shown(j);
    return {};
}

FieldError readFloats(const nlohmann::json& j, float* out, int count) {
    // The order matters: the size and item kinds are settled first, so the indexing and
    // get<double>() below cannot throw.
    if (!j.is_array() || j.size() != static_cast<std::size_t>(count) ||
        !std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_number(); }))
        return "expected a list of " + std::to_string(count) + " numbers, got " + shown(j);
    for (int i = 0; i < count; ++i) {
        const auto d = j[static_cast<std::size_t>(i)].get<double>();
        // Checked before the cast: 1e39 is a finite double but too large for a float. In [1, 1e39,
        // 3] item 1 fails after out[0] was already set.
        if (auto e = fits<float>(d)) return "item " + std::to_string(i) + ": " + *e + ", got " + shown(j);
        out[i] = static_cast<float>(d);
    }
    return {};
}

FieldError readObjectRef(const nlohmann::json& j, const FieldContext& ctx, SceneObject*& out) {
    out = nullptr;
    // Null and an empty text both mean "no object" and succeed; only a path that finds nothing is
    // an error.
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected an object path, got " + shown(j);
    const auto path = j.get<std::string>();
    if (path.empty()) return {};
    out = ctx.findObject(path);
    if (!out) return "no object at \"" + path + "\"";
    return {};
}

FieldError readComponentRef(const nlohmann::json& j, const FieldContext& ctx,
                            const std::function<bool(Component&)>& accept) {
    if (!j.is_string()) return "expected a component path (\"Path#Type\"), got " + shown(j);
    const auto text = j.get<std::string>();
    const auto hash = text.find('#');
    // "Door#RigidBody" splits into "Door" and "RigidBody"; without a '#' the whole text is the
    // path. "#RigidBody" leaves the path empty, which is looked up as ".".
    const std::string path = hash == std::string::npos ? text : text.substr(0, hash);
    const std::string typeName = hash == std::string::npos ? std::string() : text.substr(hash + 1);
    SceneObject* obj = path.empty() ? ctx.findObject(".") : ctx.findObject(path);
    if (!obj) return "no object at \"" + path + "\"";
    for (const auto& c : obj->components()) {
        if (!typeName.empty() && c->type().name() != typeName) continue;
        // The callback does the storing, so success returns no component. A bare path moves on
        // past refused components, but with a type name the first match decides.
        if (accept(*c)) return {};
        if (!typeName.empty()) return "\"" + text + "\" is not a component of the field's kind";
    }
    if (!typeName.empty()) return "no " + typeName + " on \"" + path + "\"";
    return "no component of the field's kind on \"" + path + "\"";
}

}  // namespace host::detail

namespace host {

FieldError FieldCodec<glm::quat>::read(const nlohmann::json& j, glm::quat& out, const FieldContext&) {
    glm::vec3 degrees;
    // Read into a local first, so a bad list leaves the field's rotation as it was.
    if (auto e = detail::readFloats(j, &degrees[0], 3)) return e;
    out = eulerDegrees(degrees);
    return {};
}

FieldError FieldCodec<Handle<SceneObject>>::read(const nlohmann::json& j, Handle<SceneObject>& out,
                                                 const FieldContext& ctx) {
    SceneObject* obj = nullptr;
    if (auto e = detail::readObjectRef(j, ctx, obj)) return e;
    out = Handle<SceneObject>(obj);
    return {};
}

}  // namespace host
