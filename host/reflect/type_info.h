#pragma once
// Reflection: each component type describes its designer fields and named operations once.
//
//   void ArrowScript::describe(host::TypeBuilder<ArrowScript>& t) {
//       t.field("speed", &ArrowScript::speed);
//       t.operation("PickUpArrow", &ArrowScript::PickUpArrow);
//   }

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/reflect/field_codec.h"
#include "host/reflect/value.h"

namespace host {

class Component;

/// An operation that buttons, messages and delayed calls reach by name.
struct Operation {
    std::string name;
    std::function<void(Component&, const Value&)> invoke;
};

/// A designer field that scene files may set.
struct Field {
    std::string name;
    /// Sets the field from scene data; returns an error text when the value does not fit.
    std::function<std::optional<std::string>(Component&, const nlohmann::json&, const FieldContext&)> read;
    /// The C++ type a member field keeps its value in; void for one written through a setter.
    std::type_index valueType = std::type_index(typeid(void));
    /// Where a component keeps a member field's value; empty for one written through a setter.
    std::function<const void*(const Component&)> address;

    /// The value on `c` when the field is a member of type `V`, else null: how tools that
    /// look over built objects (the content checker) read fields by their kind.
    template <class V>
    [[nodiscard]] const V* valueOn(const Component& c) const {
        if (!address || valueType != std::type_index(typeid(V))) return nullptr;
        return static_cast<const V*>(address(c));
    }
};

class TypeInfo {
public:
    TypeInfo(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create)
        : m_name(std::move(name)), m_type(type), m_create(std::move(create)) {}

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] std::type_index typeIndex() const { return m_type; }
    [[nodiscard]] std::unique_ptr<Component> create() const { return m_create(); }
    [[nodiscard]] const Field* findField(std::string_view name) const;
    [[nodiscard]] const Operation* findOperation(std::string_view name) const;
    [[nodiscard]] const std::vector<Field>& fields() const { return m_fields; }
    [[nodiscard]] const std::vector<Operation>& operations() const { return m_operations; }

    void addField(Field f);
    void addOperation(Operation op) { m_operations.push_back(std::move(op)); }

private:
    std::string m_name;
    std::type_index m_type;
    std::function<std::unique_ptr<Component>()> m_create;
    std::vector<Field> m_fields;
    std::vector<std::uint32_t> m_fieldsByName;  // places in m_fields, by detail::ShortNamesFirst
    std::vector<Operation> m_operations;
};

namespace detail {
/// An order of names that looks at the lengths first, so that a lookup by name compares the
/// letters of few of them: loads look up every type and field they set.
struct ShortNamesFirst {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

template <class A>
A valueAs(const Value& v);
template <>
int valueAs<int>(const Value& v);
template <>
float valueAs<float>(const Value& v);
template <>
bool valueAs<bool>(const Value& v);
template <>
std::string valueAs<std::string>(const Value& v);
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// Adds the fields and operations that a base class describes.
    template <class Base>
        requires std::is_base_of_v<Base, T>
    TypeBuilder& base() {
        TypeBuilder<Base> b(m_info);
        Base::describe(b);
        return *this;
    }

    template <class M, class Owner>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& field(std::string name, M Owner::*member) {
        m_info.addField({std::move(name),
                         [member](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
                             return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
                         },
                         std::type_index(typeid(M)),
                         [member](const Component& c) -> const void* { return &(static_cast<const T&>(c).*member); }});
        return *this;
    }

    /// A designer field written through a setter (one that clamps, or updates a body).
    template <class V>
    TypeBuilder& property(std::string name, void (T::*setter)(V)) {
        using Stored = std::remove_cvref_t<V>;
        m_info.addField({std::move(name), [setter](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
                             Stored value{};
                             if (auto e = FieldCodec<Stored>::read(j, value, ctx)) return e;
                             (static_cast<T&>(c).*setter)(std::move(value));
                             return FieldError{};
                         },
                         std::type_index(typeid(void)),
                         {}});
        return *this;
    }

    TypeBuilder& operation(std::string name, void (T::*fn)()) {
        m_info.addOperation({std::move(name), [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

    template <class A>
    TypeBuilder& operation(std::string name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        m_info.addOperation({std::move(name), [fn](Component& c, const Value& v) {
                                 (static_cast<T&>(c).*fn)(detail::valueAs<Arg>(v));
                             }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

/// Every component type the game knows, by name. Built once per Runtime by the explicit
/// registration list in app/; types used only in code are added on first use.
class TypeRegistry {
public:
    template <class T>
    TypeInfo& add(std::string name);
    /// The type of `T`, registering it under its class name if nobody did.
    template <class T>
    const TypeInfo& get();
    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;

    /// Process-wide statics of game classes; every new Runtime runs these first.
    void addStaticReset(std::function<void()> reset) { m_resets.push_back(std::move(reset)); }
    void resetStatics() const;

private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    static std::string classNameOf(const std::type_info& type);

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::map<std::string, TypeInfo*, detail::ShortNamesFirst> m_byName;
    std::map<std::type_index, TypeInfo*> m_byType;
    std::vector<std::function<void()>> m_resets;
};

template <class T>
TypeInfo& TypeRegistry::add(std::string name) {
    TypeInfo& info = insert(std::make_unique<TypeInfo>(std::move(name), std::type_index(typeid(T)),
                                                       [] { return std::unique_ptr<Component>(new T()); }));
    if constexpr (requires(TypeBuilder<T>& b) { T::describe(b); }) {
        TypeBuilder<T> builder(info);
        T::describe(builder);
    }
    return info;
}

template <class T>
const TypeInfo& TypeRegistry::get() {
    if (const TypeInfo* info = find(std::type_index(typeid(T)))) return *info;
    return add<T>(classNameOf(typeid(T)));
}

}  // namespace host
