#pragma once
// Reading designer fields from scene data: numbers, texts, vectors, lists and references.
// Codecs check a value's kind and range before taking it, and return an error, never throw.

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {

class SceneObject;

/// Where a field is being read: resolves reference paths for it.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// "/Abs/Path" from the scene's roots, "Rel/Path" or "../X" from the field's object.
    [[nodiscard]] virtual SceneObject* findObject(std::string_view path) const = 0;
    /// Layer number of a layer name, or -1.
    [[nodiscard]] virtual int layerNamed(std::string_view name) const = 0;
    /// The content folder that file references (textures) lie in.
    [[nodiscard]] virtual const std::filesystem::path& contentDir() const = 0;
};

using FieldError = std::optional<std::string>;

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
/// A value short enough to quote in an error line.
[[nodiscard]] std::string shown(const nlohmann::json& j);
FieldError readNumber(const nlohmann::json& j, double& out, bool integral);
/// An error unless `d` fits `T`: whole numbers in its range, other numbers finite once
/// narrowed (casting a value that does not fit is undefined).
template <class T>
FieldError fits(double d) {
    if constexpr (std::is_integral_v<T>) {
        // max() + 1 is a power of two, exact as a double even where max() is not.
        const double least = static_cast<double>(std::numeric_limits<T>::min());
        const double pastMost = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (d >= least && d < pastMost) return {};
        return "expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max());
    } else {
        if (std::isfinite(static_cast<T>(d))) return {};
        return std::string("a number too large");
    }
}
FieldError readFloats(const nlohmann::json& j, float* out, int count);
FieldError readObjectRef(const nlohmann::json& j, const FieldContext& ctx, SceneObject*& out);
/// Resolves "path#Type" (or a bare path: the first component that `accept` takes).
FieldError readComponentRef(const nlohmann::json& j, const FieldContext& ctx,
                            const std::function<bool(Component&)>& accept);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static FieldError read(const nlohmann::json& j, bool& out, const FieldContext&) {
        if (!j.is_boolean()) return "expected true or false, got " + detail::shown(j);
        out = j.get<bool>();
        return {};
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static FieldError read(const nlohmann::json& j, T& out, const FieldContext&) {
        double d = 0;
        if (auto e = detail::readNumber(j, d, std::is_integral_v<T>)) return e;
        if (auto e = detail::fits<T>(d)) return *e + ", got " + detail::shown(j);
        out = static_cast<T>(d);
        return {};
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static FieldError read(const nlohmann::json& j, T& out, const FieldContext&) {
        double d = 0;
        if (auto e = detail::readNumber(j, d, true)) return e;
        if (auto e = detail::fits<std::underlying_type_t<T>>(d)) return *e + ", got " + detail::shown(j);
        out = static_cast<T>(static_cast<std::underlying_type_t<T>>(d));
        return {};
    }
};

template <>
struct FieldCodec<std::string> {
    static FieldError read(const nlohmann::json& j, std::string& out, const FieldContext&) {
        if (!j.is_string()) return "expected a text, got " + detail::shown(j);
        out = j.get<std::string>();
        return {};
    }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static FieldError read(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out, const FieldContext&) {
        return detail::readFloats(j, &out[0], N);
    }
};

/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
    static FieldError read(const nlohmann::json& j, glm::quat& out, const FieldContext&);
};

template <>
struct FieldCodec<Handle<SceneObject>> {
    static FieldError read(const nlohmann::json& j, Handle<SceneObject>& out, const FieldContext& ctx);
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static FieldError read(const nlohmann::json& j, Handle<T>& out, const FieldContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            out.reset();
            return {};
        }
        return detail::readComponentRef(
            j, ctx,
            [&](Component& c) {
                T* t = dynamic_cast<T*>(&c);
                if (t) out = Handle<T>(t);
                return t != nullptr;
            });
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static FieldError read(const nlohmann::json& j, std::vector<T>& out, const FieldContext& ctx) {
        if (!j.is_array()) return "expected a list, got " + detail::shown(j);
        std::vector<T> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (auto e = FieldCodec<T>::read(j[i], items[i], ctx)) return "item " + std::to_string(i) + ": " + *e;
        out = std::move(items);
        return {};
    }
};

}  // namespace host
