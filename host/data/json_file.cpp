/*
 * Turns JSON text into a JsonFile holding either a value or an error message, and gives typed,
 * range-checked access to the value through views. readJsonFile gathers the bytes and passes them
 * to parseJsonText, which parses once and scans the text again only to find where something went
 * wrong. A view carries a value pointer, the JSON pointer that leads there and the caller's error
 * list; child views inherit the list. The typed readers return none silently for a missing value,
 * but record an error for a wrong one. Views own neither file, value nor list, so these must
 * outlive them.
 */
#include "host/data/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "host/data/json_text.h"

namespace host {
namespace {

// "[json.exception.parse_error.101] parse error at line 2, column 16: syntax error ..." ->
// "syntax error ...": the place is given in front, counted from the file's own text.
std::string withoutParserPrefix(std::string what) {
    // Each cut happens only if its marker is found, so a message of another shape passes through
    // unchanged. The first removes the bracketed id, the second the "parse error at ..." part up
    // to its colon.
    if (!what.empty() && what.front() == '[')
        if (const auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    if (what.rfind("parse error", 0) == 0)
        if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    return what;
}

// Errors that are not parse errors (a number beyond double range) carry no place; a second
// pass that only listens for the failure gets it.
class FailureFinder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::size_t> at;

    // The value events just return true, which tells the parser to go on; only parse_error below
    // records anything.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::json::exception&) override {
        // `position` is past the offending token; point at its start.
        at = position >= lastToken.size() ? position - lastToken.size() : 0;
        return false;
    }
};

// The parser's own tree builder, refusing lists and objects that nest past the limit as it
// goes, so the depth costs no second pass over the text.
class NestingLimitedBuilder {
public:
    using Json = nlohmann::json;
    // The true makes the inner builder throw on a parse error, which parseJsonText catches and
    // words as a message.
    NestingLimitedBuilder(Json& result, std::size_t limit) : m_builder(result, true), m_limit(limit) {}

    [[nodiscard]] bool tooDeep() const { return m_tooDeep; }

    bool null() { return m_builder.null(); }
    bool boolean(bool b) { return m_builder.boolean(b); }
    bool number_integer(Json::number_integer_t n) { return m_builder.number_integer(n); }
    bool number_unsigned(Json::number_unsigned_t n) { return m_builder.number_unsigned(n); }
    bool number_float(Json::number_float_t n, const Json::string_t& text) { return m_builder.number_float(n, text); }
    bool string(Json::string_t& s) { return m_builder.string(s); }
    bool binary(Json::binary_t& b) { return m_builder.binary(b); }
    bool key(Json::string_t& k) { return m_builder.key(k); }
    bool start_object(std::size_t n) { return deeper() && m_builder.start_object(n); }
    bool end_object() { return --m_depth, m_builder.end_object(); }
    bool start_array(std::size_t n) { return deeper() && m_builder.start_array(n); }
    bool end_array() { return --m_depth, m_builder.end_array(); }
    // A template, so that the exception reaches the inner builder with its own type. Passed as a
    // base class it would be thrown as that base, and parseJsonText could not tell parse errors
    // apart.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& lastToken, const Exception& e) {
        return m_builder.parse_error(position, lastToken, e);
    }

private:
    // Counts the list or object being opened before comparing: with a limit of 3 the third level
    // passes and the fourth is refused. Returning false stops the parser without an exception,
    // hence the flag.
    bool deeper() {
        if (++m_depth <= m_limit) return true;
        m_tooDeep = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    std::size_t m_limit;
    std::size_t m_depth = 0;
    bool m_tooDeep = false;
};

// Parses with the same strictness and comment setting as parseJsonText, so that it meets the same
// failure. None when no place was reported.
std::optional<std::size_t> findFailure(const std::string& text) {
    FailureFinder finder;
    try {
        (void)nlohmann::json::sax_parse(text, &finder, nlohmann::json::input_format_t::json, true, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return finder.at;
}

// Appends to `pointer` the way from `at` down to `target`; false (and `pointer` as it was)
// when `target` is not inside `at`. Parsed files nest at most kMaxJsonNesting deep.
bool findPointer(const nlohmann::json& at, const nlohmann::json* target, std::string& pointer) {
    // Compares addresses, not contents, so an equal value elsewhere in the tree does not match and
    // a copy is never found. Each branch that fails cuts the pointer back to its mark before the
    // next is tried.
    if (&at == target) return true;
    const std::size_t mark = pointer.size();
    if (at.is_object()) {
        for (auto it = at.begin(); it != at.end(); ++it) {
            appendPointerToken(pointer, it.key());
            if (findPointer(*it, target, pointer)) return true;
            pointer.resize(mark);
        }
    } else if (at.is_array()) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            pointer += '/';
            pointer += std::to_string(i);
            if (findPointer(at[i], target, pointer)) return true;
            pointer.resize(mark);
        }
    }
    return false;
}

std::string placeText(const std::string& name, std::string_view text, std::size_t offset) {
    const TextPlace p = placeOf(text, offset);
    return name + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Whole numbers print without an exponent, 250000000.0 as "250000000"; the 1e15 bound also keeps
// the cast within long long. The rest get six significant digits, so 0.5 gives "0.5" and 1e20
// gives "1e+20".
std::string formatNumber(double d) {
    if (std::floor(d) == d && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", d);
    return buffer;
}

// A bound equal to the type's own limit counts as open and is not mentioned: 0 and 1 give " from 0
// to 1", two open bounds give nothing.
std::string range(double least, double most, double lowest, double highest) {
    if (least > lowest && most < highest) return " from " + formatNumber(least) + " to " + formatNumber(most);
    if (least > lowest) return " of at least " + formatNumber(least);
    if (most < highest) return " of at most " + formatNumber(most);
    return "";
}

}  // namespace

// Falls back to the nearest enclosing value that exists: if "/a/b" is not in the text, "/a" is
// tried, then the root. The key is wanted only for the pointer asked about, so atKey is dropped on
// the way up. A non-empty pointer must start with "/", or it would not get shorter.
std::string JsonFile::where(std::string_view pointer, bool atKey) const {
    if (!value) return name;
    std::string_view p = pointer;
    for (;;) {
        if (const auto spot = findJsonValue(text, p)) return placeText(name, text, atKey && spot->key ? *spot->key : spot->value);
        if (p.empty()) return name;
        p = p.substr(0, p.rfind('/'));  // the enclosing value
        atKey = false;
    }
}

JsonFile parseJsonText(std::string text, std::string shownAs) {
    JsonFile out;
    out.name = std::move(shownAs);
    out.text = std::move(text);
    std::optional<std::size_t> errorAt;
    std::string what;
    bool tooDeep = false;
    try {
        nlohmann::json parsed;
        NestingLimitedBuilder builder(parsed, kMaxJsonNesting);
        if (nlohmann::json::sax_parse(out.text, &builder, nlohmann::json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/true))
            out.value = std::move(parsed);
        tooDeep = builder.tooDeep();
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and offsets here start at 0, so byte 17 becomes offset
        // 16.
        errorAt = e.byte > 0 ? e.byte - 1 : 0;
        what = withoutParserPrefix(e.what());
    } catch (const nlohmann::json::exception& e) {
        // These exceptions carry no byte position, so the text is parsed once more to find it.
        errorAt = findFailure(out.text);
        what = withoutParserPrefix(e.what());
    } catch (const std::exception& e) {
        what = e.what();
    }
    // Tested before the missing value, because a refused nesting also leaves out.value empty, but
    // with no parser message to show in the general error.
    if (tooDeep) {
        // Only now is the text looked at again, for the place.
        const std::size_t deep = findNestingPast(out.text, kMaxJsonNesting).value_or(0);
        out.error = placeText(out.name, out.text, deep) + ": lists and objects nest deeper than " +
                    std::to_string(kMaxJsonNesting);
        return out;
    }
    if (!out.value) {
        out.error = (errorAt ? placeText(out.name, out.text, *errorAt) : out.name) + ": not valid JSON: " + what;
    }
    return out;
}

JsonFile readJsonFile(const std::filesystem::path& file, const std::string& shownAs) {
    const std::string name = shownAs.empty() ? file.string() : shownAs;
    // Plain system calls: a level reads fifty files, and a stream's set-up costs as much as
    // a small file's read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        JsonFile out;
        out.name = name;
        out.error = name + ": cannot be read";
        return out;
    }
    // In one read at the file's size; what a file that grew meanwhile holds past it is read
    // on to its end. A read that fails leaves what came before it.
    std::string text;
    struct stat info {};
    // The size is only a first guess. If it is 0 or unknown, the first loop is skipped and the
    // chunk loop below reads the file from its start to its end.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    bool more = true;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            more = false;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes left from the resize when the file turned out shorter than its
    // stated size.
    text.resize(got);
    char chunk[4096];
    while (more) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parseJsonText(std::move(text), name);
}

std::string jsonForMessage(const nlohmann::json& value, std::size_t most) {
    // Invalid UTF-8 is replaced rather than refused, since the default handler would throw while
    // an error message is being built.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() <= most) return text;
    // If the byte at the cut continues a character, the cut moves back to that character's start:
    // with most = 5 and a two-byte character at bytes 4 and 5, 4 bytes stay. The dots come on top
    // of the limit.
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    text.resize(cut);
    return text + "...";
}

// Empty parts are skipped along with their separator, so an error at the root, whose pointer is
// empty, leaves no gap.
std::string JsonError::line() const {
    std::string out = where;
    for (const std::string* part : {&pointer, &what}) {
        if (part->empty()) continue;
        if (!out.empty()) out += ": ";
        out += *part;
    }
    return out;
}

// ---- views ----

JsonView::JsonView(const JsonFile& file, JsonErrors& errors)
    : m_value(file.value ? &*file.value : nullptr), m_file(&file), m_errors(&errors) {}

JsonView::JsonView(const nlohmann::json& value, std::string fileName, JsonErrors& errors)
    : m_value(&value), m_fileName(std::move(fileName)), m_errors(&errors) {}

JsonView::JsonView(const JsonFile& file, const nlohmann::json& inside, JsonErrors& errors)
    : m_value(&inside), m_file(&file), m_errors(&errors) {
    // The value must be a reference into file.value itself. If it is not found there, the pointer
    // stays empty and errors are placed at the document's root.
    if (file.value) (void)findPointer(*file.value, &inside, m_pointer);
}

JsonView::JsonView(const JsonView& parent, const nlohmann::json* value, std::string pointer)
    : m_value(value), m_file(parent.m_file), m_fileName(parent.m_fileName), m_pointer(std::move(pointer)),
      m_errors(parent.m_errors) {}

const nlohmann::json& JsonView::json() const {
    static const nlohmann::json null;
    return m_value ? *m_value : null;
}

std::string JsonView::where() const { return m_file ? m_file->where(m_pointer) : m_fileName; }
std::string JsonView::whereKey() const { return m_file ? m_file->where(m_pointer, true) : m_fileName; }

// A missing key, or a parent that is no object, gives a view without a value instead of an error,
// so lookups can be chained. The pointer still grows, so messages name the full way that was asked
// for.
JsonView JsonView::operator[](std::string_view key) const {
    std::string pointer = m_pointer;
    appendPointerToken(pointer, key);
    const nlohmann::json* child = nullptr;
    if (isObject())
        if (auto it = m_value->find(key); it != m_value->end()) child = &*it;
    return JsonView(*this, child, std::move(pointer));
}

JsonView JsonView::operator[](std::size_t index) const {
    const nlohmann::json* child = isList() && index < m_value->size() ? &(*m_value)[index] : nullptr;
    return JsonView(*this, child, m_pointer + "/" + std::to_string(index));
}

// Anything but a list gives no items and records no error; expectList is the call that complains.
std::vector<JsonView> JsonView::items() const {
    std::vector<JsonView> out;
    if (!isList()) return out;
    out.reserve(m_value->size());
    for (std::size_t i = 0; i < m_value->size(); ++i) out.push_back((*this)[i]);
    return out;
}

std::vector<std::pair<std::string, JsonView>> JsonView::members() const {
    std::vector<std::pair<std::string, JsonView>> out;
    if (!isObject()) return out;
    for (auto it = m_value->begin(); it != m_value->end(); ++it) {
        std::string pointer = m_pointer;
        appendPointerToken(pointer, it.key());
        out.emplace_back(it.key(), JsonView(*this, &*it, std::move(pointer)));
    }
    return out;
}

std::string JsonView::got() const { return ", got " + jsonForMessage(json()); }

// The place is worked out only here, when something is wrong, so values that pass cost no search
// through the text.
void JsonView::fail(std::string what) const {
    if (m_errors) m_errors->push_back({where(), m_pointer, std::move(what)});
}

void JsonView::failAtKey(std::string what) const {
    if (m_errors) m_errors->push_back({whereKey(), m_pointer, std::move(what)});
}

// None has two meanings: the value is missing, which is not reported, or it has the wrong type,
// which is.
std::optional<std::string> JsonView::text() const {
    if (!m_value) return std::nullopt;
    if (m_value->is_string()) return m_value->get_ref<const std::string&>();
    fail("expected a text" + got());
    return std::nullopt;
}

std::optional<bool> JsonView::boolean() const {
    if (!m_value) return std::nullopt;
    if (m_value->is_boolean()) return m_value->get_ref<const bool&>();
    fail("expected true or false" + got());
    return std::nullopt;
}

std::optional<double> JsonView::number(double least, double most) const {
    if (!m_value) return std::nullopt;
    constexpr double lowest = std::numeric_limits<double>::lowest(), highest = std::numeric_limits<double>::max();
    if (m_value->is_number()) {
        const double d = m_value->get<double>();
        if (d >= least && d <= most) return d;
    }
    fail("expected a number" + range(least, most, lowest, highest) + got());
    return std::nullopt;
}

std::optional<std::int64_t> JsonView::wholeNumber(std::int64_t least, std::int64_t most) const {
    if (!m_value) return std::nullopt;
    std::optional<std::int64_t> v;
    // Unsigned is tested first because is_number_integer is true for unsigned values too, and one
    // past the int64 maximum would wrap around. Such a number leaves v empty and ends in the error
    // below.
    if (m_value->is_number_unsigned()) {
        const auto u = m_value->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) v = static_cast<std::int64_t>(u);
    } else if (m_value->is_number_integer()) {
        v = m_value->get<std::int64_t>();
    } else if (m_value->is_number_float()) {
        // 2^63 itself is past the largest int64, so the bounds are open there.
        const double d = m_value->get<double>();
        if (std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) v = static_cast<std::int64_t>(d);
    }
    if (v && *v >= least && *v <= most) return v;
    // As a double the int64 maximum rounds up to 2^63. An unlimited `most` rounds the same way in
    // the call below, so the two compare equal and the message leaves out that bound.
    constexpr auto lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    fail("expected a whole number" + range(static_cast<double>(least), static_cast<double>(most), lowest, highest) + got());
    return std::nullopt;
}

// False also for a missing value, but only a value of the wrong type records an error.
bool JsonView::expectObject() const {
    if (isObject()) return true;
    if (m_value) fail("expected an object" + got());
    return false;
}

bool JsonView::expectList() const {
    if (isList()) return true;
    if (m_value) fail("expected a list" + got());
    return false;
}

}  // namespace host
