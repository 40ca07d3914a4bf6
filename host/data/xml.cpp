/*
 * Parses XML text with pugixml and finds elements in the tree by name. A document ends up holding
 * either a tree or an error text; select() starts at the top of the tree and follows the path one
 * name at a time. The elements handed out are handles into that tree, which copies of the document
 * share, so they must not outlive the last copy.
 */
#include "host/data/xml.h"

namespace host {

std::string XmlElement::name() const { return m_node.name(); }

std::optional<std::string> XmlElement::attribute(std::string_view name) const {
    // pugixml wants a terminated string, which a string_view need not be, hence the copy.
    const pugi::xml_attribute a = m_node.attribute(std::string(name).c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::optional<XmlElement> XmlElement::child(std::string_view name) const {
    for (pugi::xml_node c : m_node.children())
        if (c.type() == pugi::node_element && name == c.name()) return XmlElement(c);
    return std::nullopt;
}

std::string XmlElement::innerText() const {
    std::string out;
    // Walks the links instead of recursing: a feed can nest elements as deep as its size
    // allows, far deeper than the stack.
    pugi::xml_node node = m_node.first_child();
    while (node) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) out += node.value();
        if (type == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling; arriving back at m_node ends the
        // walk before its own siblings are touched.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == m_node) return out;
        }
        node = node.next_sibling();
    }
    return out;
}

XmlDocument XmlDocument::parse(std::string_view text) {
    XmlDocument document;
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
    if (!result) {
        // m_doc stays null here, so select() on a failed document returns nothing.
        document.m_error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return document;
    }
    document.m_doc = std::move(doc);
    return document;
}

std::vector<XmlElement> XmlDocument::select(std::string_view path) const {
    std::vector<pugi::xml_node> level;
    if (!m_doc || path.empty()) return {};
    level.push_back(*m_doc);
    // Expanding level by level keeps document order: parents are in order, and so are
    // each parent's children.
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: "games/" comes round with
    // start 6, finds an empty name and selects nothing.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name.empty()) return {};
        std::vector<pugi::xml_node> next;
        for (pugi::xml_node parent : level)
            for (pugi::xml_node c : parent.children())
                if (c.type() == pugi::node_element && name == c.name()) next.push_back(c);
        level = std::move(next);
        start = end + 1;
    }
    return {level.begin(), level.end()};
}

}  // namespace host
