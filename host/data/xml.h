#pragma once
// Reading XML documents (feeds): parse once, then select elements by a path of names.
// Nothing here recurses, so a document may nest as deep as its size allows.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace host {

/// An element of a parsed document; valid while its document lives.
class XmlElement {
public:
    explicit XmlElement(pugi::xml_node node) : m_node(node) {}

    [[nodiscard]] std::string name() const;
    /// The attribute's value, or none when the element has no attribute of that exact name.
    [[nodiscard]] std::optional<std::string> attribute(std::string_view name) const;
    /// The first direct child element of that exact name, or none.
    [[nodiscard]] std::optional<XmlElement> child(std::string_view name) const;
    /// All text inside the element, its descendants' included, in document order.
    [[nodiscard]] std::string innerText() const;

private:
    pugi::xml_node m_node;
};

class XmlDocument {
public:
    /// Parses `text`; check ok() and error().
    static XmlDocument parse(std::string_view text);

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    /// What was wrong and where ("expected end tag at offset 41"); empty when ok.
    [[nodiscard]] const std::string& error() const { return m_error; }
    /// The elements reached by `path` from the document, in document order: "games/game" is
    /// every `game` element directly under a root element `games`. Names match exactly, with
    /// case. An empty or malformed path selects nothing.
    [[nodiscard]] std::vector<XmlElement> select(std::string_view path) const;

private:
    std::shared_ptr<pugi::xml_document> m_doc;
    std::string m_error;
};

}  // namespace host
