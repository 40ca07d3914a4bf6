/*
 * Implements the reflection registry's non-template half: looking up types, fields and operations,
 * and converting a loose Value to the argument type a bound method takes. The registry's vector
 * owns the TypeInfo objects, while two maps point into them by name and by C++ type. A TypeInfo
 * keeps its fields in registration order beside a list of indices sorted by name, so adding and
 * finding must use the same ordering.
 */
#include "host/reflect/type_info.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/util/log.h"

namespace host {

void TypeInfo::addField(Field f) {
    // Registration keeps the first of two fields of one name, as a search in order would.
    const detail::ShortNamesFirst before;
    const auto at = std::lower_bound(m_fieldsByName.begin(), m_fieldsByName.end(), f.name,
                                     [&](std::uint32_t i, const std::string& name) { return before(m_fields[i].name, name); });
    // The index stored is the size before the push below, which is the slot f is about to take. A
    // second field of the same name still lands in m_fields but gets no index, so findField does
    // not return it.
    if (at == m_fieldsByName.end() || m_fields[*at].name != f.name)
        m_fieldsByName.insert(at, static_cast<std::uint32_t>(m_fields.size()));
    m_fields.push_back(std::move(f));
}

const Field* TypeInfo::findField(std::string_view name) const {
    const detail::ShortNamesFirst before;
    const auto at = std::lower_bound(m_fieldsByName.begin(), m_fieldsByName.end(), name,
                                     [&](std::uint32_t i, std::string_view wanted) { return before(m_fields[i].name, wanted); });
    // The search stops at the first name not ordered before the wanted one, which may be a
    // different name, hence the equality test.
    return at != m_fieldsByName.end() && m_fields[*at].name == name ? &m_fields[*at] : nullptr;
}

const Operation* TypeInfo::findOperation(std::string_view name) const {
    for (const Operation& op : m_operations)
        if (op.name == name) return &op;
    return nullptr;
}

namespace detail {

template <>
int valueAs<int>(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    // The cast cuts toward zero, so 2.9 becomes 2.
    if (const float* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    return 0;
}

template <>
float valueAs<float>(const Value& v) {
    if (const float* f = std::get_if<float>(&v)) return *f;
    if (const int* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    return 0.0f;
}

template <>
bool valueAs<bool>(const Value& v) {
    return valueAs<int>(v) != 0;
}

template <>
std::string valueAs<std::string>(const Value& v) {
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    // A missing argument becomes empty text rather than the "(none)" that describe would give.
    return std::holds_alternative<std::monostate>(v) ? std::string() : describe(v);
}

}  // namespace detail

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    // Registering a name or type again repoints the maps at the newest entry. The older TypeInfo
    // stays in m_types, so references handed out earlier remain valid.
    m_byName[ref.name()] = &ref;
    m_byType.insert_or_assign(ref.typeIndex(), &ref);
    m_types.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

void TypeRegistry::resetStatics() const {
    for (const auto& reset : m_resets) reset();
}

std::string TypeRegistry::classNameOf(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    // The demangler allocates its result with malloc, so it is freed here after the copy; free
    // accepts null.
    std::free(raw);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace host
