/*
 * Finds where in raw JSON text the value named by a JSON pointer is written, and turns byte
 * offsets into lines and columns. findJsonValue splits the pointer into tokens, then goes down one
 * level per token, with findMember or findItem stepping over the values it does not want. Both
 * move the one Scanner they are handed, so its position on entry matters: it must stand on the
 * opening bracket. The nesting check and the line count walk the text on their own. Text that ends
 * early ends each scan instead of being read past.
 */
#include "host/data/json_text.h"

#include <charconv>
#include <vector>

namespace host {
namespace {

// A forward reader over JSON text. Nothing here recurses, so any nesting is safe to scan.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_s(text) {
        if (m_s.substr(0, 3) == "\xEF\xBB\xBF") m_i = 3;  // the parser skips a byte order mark too
    }

    [[nodiscard]] std::size_t at() const { return m_i; }
    void jumpTo(std::size_t i) { m_i = i; }
    [[nodiscard]] bool done() const { return m_i >= m_s.size(); }
    // Past the end this gives '\0', which matches no JSON punctuation, so callers can compare
    // without asking done() first.
    [[nodiscard]] char peek() const { return done() ? '\0' : m_s[m_i]; }
    void advance() { ++m_i; }

    void skipSpace() {
        while (!done()) {
            const char c = m_s[m_i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_i;
            } else if (c == '/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '/') {
                const auto end = m_s.find('\n', m_i);
                // A comment with no end takes the rest of the text, so the scan still stops.
                m_i = end == std::string_view::npos ? m_s.size() : end + 1;
            } else if (c == '/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '*') {
                const auto end = m_s.find("*/", m_i + 2);
                m_i = end == std::string_view::npos ? m_s.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // At an opening quote: past the closing one.
    void skipString() {
        for (++m_i; !done(); ++m_i) {
            // The character after a backslash is stepped over unseen, so \" does not end the
            // string. This may leave m_i one past the end, which is why done() tests with >=.
            if (m_s[m_i] == '\\') ++m_i;
            else if (m_s[m_i] == '"') {
                ++m_i;
                return;
            }
        }
    }

    // At an opening quote: the decoded text, and past the closing quote.
    std::string readString() {
        std::string out;
        for (++m_i; !done(); ++m_i) {
            const char c = m_s[m_i];
            if (c == '"') {
                ++m_i;
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++m_i >= m_s.size()) break;
            switch (m_s[m_i]) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                // Starts on the 'u' and ends on the last hex digit it used; the loop's ++m_i then
                // steps off it.
                case 'u': appendCodePoint(out); break;
                default: out += m_s[m_i]; break;  // \" \\ \/
            }
        }
        return out;
    }

    // Past one value of any kind; lists and objects by counting brackets.
    void skipValue() {
        skipSpace();
        const char c = peek();
        if (c == '"') return skipString();
        if (c != '{' && c != '[') {
            while (!done() && !isEndOfScalar(m_s[m_i])) ++m_i;
            return;
        }
        // The first pass consumes the opening bracket, so depth is at least 1 before a closing one
        // can lower it. For [1,{"a":2}] it goes 1, 2, 1, 0 and stops after the last bracket.
        // Strings and comments are jumped over whole, so brackets inside them don't count.
        std::size_t depth = 0;
        while (!done()) {
            skipSpace();
            const char d = peek();
            if (d == '"') {
                skipString();
                continue;
            }
            ++m_i;
            if (d == '{' || d == '[') ++depth;
            else if ((d == '}' || d == ']') && --depth == 0) return;
        }
    }

private:
    static bool isEndOfScalar(char c) {
        // The slash is here because a comment may follow a number or a literal with no space
        // between.
        return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/';
    }

    std::optional<unsigned> readHex4() {
        // The four digits are at m_i + 1 to m_i + 4, so the last of them must lie inside the text.
        if (m_i + 4 >= m_s.size()) return std::nullopt;
        unsigned v = 0;
        const char* first = m_s.data() + m_i + 1;
        const auto [end, ec] = std::from_chars(first, first + 4, v, 16);
        if (ec != std::errc() || end != first + 4) return std::nullopt;
        m_i += 4;
        return v;
    }

    // At the 'u' of "\uXXXX" (a surrogate pair spans two of them): the code point in UTF-8.
    void appendCodePoint(std::string& out) {
        std::optional<unsigned> cp = readHex4();
        if (!cp) return;
        if (*cp >= 0xD800 && *cp < 0xDC00 && m_s.substr(m_i + 1, 2) == "\\u") {
            m_i += 2;
            if (const auto low = readHex4()) cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        }
        const unsigned v = *cp;
        if (v < 0x80) {
            out += static_cast<char>(v);
        } else if (v < 0x800) {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            out += static_cast<char>(0xE0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (v >> 18));
            out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        }
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

// "/a~1b/0" -> {"a/b", "0"}; none when it does not start with '/'.
std::optional<std::vector<std::string>> pointerTokens(std::string_view pointer) {
    std::vector<std::string> tokens;
    if (pointer.empty()) return tokens;
    if (pointer.front() != '/') return std::nullopt;
    std::string token;
    // Runs one step past the end so that the last token is stored too; "/a/" gives "a" and an
    // empty token.
    for (std::size_t i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            tokens.push_back(std::move(token));
            token.clear();
        } else if (pointer[i] == '~' && i + 1 < pointer.size() && (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
            // Both characters are consumed at once, so "~01" becomes "~1" and is not unescaped a
            // second time to "/".
            token += pointer[++i] == '0' ? '~' : '/';
        } else {
            token += pointer[i];
        }
    }
    return tokens;
}

std::optional<std::size_t> listIndex(const std::string& token) {
    std::size_t index = 0;
    // Only the plain decimal form counts as an index: "0" passes, while "01", "-1", "2x" and a
    // number too big for size_t give none.
    if (token.empty() || (token.size() > 1 && token[0] == '0')) return std::nullopt;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return index;
}

// At an object: onto the last value of `key`.
std::optional<std::size_t> findMember(Scanner& s, const std::string& key, std::optional<std::size_t>& keyAt) {
    std::optional<std::size_t> found;
    s.advance();  // '{'
    for (;;) {
        s.skipSpace();
        if (s.peek() != '"') break;  // '}' or text that did not parse
        const std::size_t keyStart = s.at();
        const std::string name = s.readString();
        s.skipSpace();
        if (s.peek() != ':') break;
        s.advance();
        s.skipSpace();
        // The search goes on after a match, so a later duplicate replaces both places. In
        // {"a":1,"a":22} the key "a" ends with keyAt 7 and found 11. Names are compared decoded,
        // so an escaped spelling matches as well.
        if (name == key) {
            found = s.at();
            keyAt = keyStart;
        }
        s.skipValue();
        s.skipSpace();
        if (s.peek() != ',') break;
        s.advance();
    }
    return found;
}

// At a list: onto item `index`.
std::optional<std::size_t> findItem(Scanner& s, std::size_t index) {
    s.advance();  // '['
    for (std::size_t i = 0;; ++i) {
        s.skipSpace();
        // Covers an empty list; an index past the last item ends below, where no comma follows.
        if (s.peek() == ']' || s.done()) return std::nullopt;
        if (i == index) return s.at();
        s.skipValue();
        s.skipSpace();
        if (s.peek() != ',') return std::nullopt;
        s.advance();
    }
}

}  // namespace

std::optional<JsonTextSpot> findJsonValue(std::string_view text, std::string_view pointer) {
    const auto tokens = pointerTokens(pointer);
    if (!tokens) return std::nullopt;
    Scanner s(text);
    s.skipSpace();
    if (s.done()) return std::nullopt;
    JsonTextSpot spot{s.at(), std::nullopt};
    for (const std::string& token : *tokens) {
        std::optional<std::size_t> next;
        // Cleared at each level, so a list item does not keep the key of the list around it: for
        // "/a/0" in {"a":[7]} the result is value 6 and no key.
        spot.key.reset();
        if (s.peek() == '{') {
            next = findMember(s, token, spot.key);
        } else if (s.peek() == '[') {
            if (const auto index = listIndex(token)) next = findItem(s, *index);
        }
        if (!next) return std::nullopt;
        // findMember has read on beyond the value it found, so the scanner is moved back to it
        // before the next token.
        s.jumpTo(*next);
        spot.value = *next;
    }
    return spot;
}

TextPlace placeOf(std::string_view text, std::size_t offset) {
    TextPlace place;
    const std::size_t upTo = std::min(offset, text.size());
    for (std::size_t i = 0; i < upTo; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

std::optional<std::size_t> findNestingPast(std::string_view text, std::size_t limit) {
    // Every file read goes through here, so this is one tight pass rather than the Scanner:
    // strings and comments are jumped over, every other byte is looked at once.
    const std::size_t n = text.size();
    std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::size_t depth = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < n; ++i) {
                if (text[i] == '\\') {
                    ++i;
                } else if (text[i] == '"') {
                    ++i;
                    break;
                }
            }
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const auto end = text.find('\n', i);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const auto end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else {
            if (c == '{' || c == '[') {
                // The offset is that of the first bracket too deep: with limit 1, "[[" gives 1.
                if (++depth > limit) return i;
            } else if ((c == '}' || c == ']') && depth > 0) {
                --depth;
            }
            ++i;
        }
    }
    return std::nullopt;
}

// The reverse of the unescaping in pointerTokens. Each character of the key is escaped once, so an
// added '~' is not escaped again: "a/b~" is appended as "/a~1b~0".
void appendPointerToken(std::string& pointer, std::string_view key) {
    pointer += '/';
    for (const char c : key) {
        if (c == '~') pointer += "~0";
        else if (c == '/') pointer += "~1";
        else pointer += c;
    }
}

}  // namespace host
