#pragma once
// The one way the game reads its JSON files (comments allowed). Reading never throws: a file
// that cannot be read or parsed is an error naming file:line:column, and readers take values
// through JsonView, whose typed getters turn a value of the wrong kind into an error that
// names the value's place instead of an exception.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

struct JsonFile {
    std::optional<nlohmann::json> value;
    /// "file:line:column: ..." when the file could not be read or parsed.
    std::string error;
    /// The file as errors name it.
    std::string name;
    /// The file's text, where the places of values are looked up.
    std::string text;

    /// "file:line:column" of the value at JSON pointer `pointer` (of its key with
    /// `atKey`); of the nearest enclosing value that is written when it is not; just the
    /// file's name when the text holds no such place.
    [[nodiscard]] std::string where(std::string_view pointer, bool atKey = false) const;
};

/// Lists and objects nested deeper than this are refused: values are copied and printed
/// recursively, and no game file comes near it.
inline constexpr std::size_t kMaxJsonNesting = 200;

/// `shownAs` names the file in errors (defaults to its path).
[[nodiscard]] JsonFile readJsonFile(const std::filesystem::path& file, const std::string& shownAs = {});
/// The same for text already in memory (built-in defaults, fuzzing).
[[nodiscard]] JsonFile parseJsonText(std::string text, std::string shownAs);

/// A value short enough for an error line: compact JSON, cut after `most` bytes.
[[nodiscard]] std::string jsonForMessage(const nlohmann::json& value, std::size_t most = 60);

/// One thing wrong with a value.
struct JsonError {
    std::string where;    // "file:line:column", or the file where the place is unknown
    std::string pointer;  // JSON pointer of the value, "" for the whole file
    std::string what;     // "expected a number, got \"x\""

    /// "where: pointer: what" (the pointer left out when empty).
    [[nodiscard]] std::string line() const;
};

using JsonErrors = std::vector<JsonError>;

/// A value inside a parsed file, with its JSON pointer. Missing values read as absent; a
/// getter on a value of the wrong kind reads as absent and adds one error to the list it
/// was made with. Views point into the file's value: the file outlives them.
class JsonView {
public:
    /// Absent.
    JsonView() = default;
    /// The whole of `file` (absent when it did not parse).
    JsonView(const JsonFile& file, JsonErrors& errors);
    /// A value that has no file text (its errors name `fileName` without a place).
    JsonView(const nlohmann::json& value, std::string fileName, JsonErrors& errors);
    /// `inside`, a value held by address within `file`'s value; its pointer is found by
    /// searching the file, so this is for telling about a value, not for walking a file.
    JsonView(const JsonFile& file, const nlohmann::json& inside, JsonErrors& errors);

    [[nodiscard]] bool exists() const { return m_value != nullptr; }
    /// The value itself; null when absent.
    [[nodiscard]] const nlohmann::json& json() const;
    [[nodiscard]] const std::string& pointer() const { return m_pointer; }
    [[nodiscard]] const JsonFile* file() const { return m_file; }
    /// "file:line:column" of the value, or of its key.
    [[nodiscard]] std::string where() const;
    [[nodiscard]] std::string whereKey() const;

    [[nodiscard]] bool isObject() const { return m_value && m_value->is_object(); }
    [[nodiscard]] bool isList() const { return m_value && m_value->is_array(); }
    /// Member `key` of an object; absent when missing or when this is no object.
    [[nodiscard]] JsonView operator[](std::string_view key) const;
    /// Item `index` of a list; absent past its end or when this is no list.
    [[nodiscard]] JsonView operator[](std::size_t index) const;
    /// A list's items; none when this is no list.
    [[nodiscard]] std::vector<JsonView> items() const;
    /// An object's members in key order; none when this is no object.
    [[nodiscard]] std::vector<std::pair<std::string, JsonView>> members() const;

    // Typed getters: absent when missing; absent and one error when of the wrong kind or
    // out of range.
    [[nodiscard]] std::optional<std::string> text() const;
    [[nodiscard]] std::optional<bool> boolean() const;
    [[nodiscard]] std::optional<double> number(double least = std::numeric_limits<double>::lowest(),
                                               double most = std::numeric_limits<double>::max()) const;
    /// A whole number (5 or 5.0) from `least` to `most`.
    [[nodiscard]] std::optional<std::int64_t> wholeNumber(std::int64_t least, std::int64_t most) const;
    /// True for an object; an error when present and not one.
    [[nodiscard]] bool expectObject() const;
    /// True for a list; an error when present and not one.
    [[nodiscard]] bool expectList() const;

    /// Adds "where: pointer: what" for this value (for a missing value, the place of the
    /// nearest enclosing one).
    void fail(std::string what) const;
    /// The same at its key, for things wrong with the key itself.
    void failAtKey(std::string what) const;

private:
    JsonView(const JsonView& parent, const nlohmann::json* value, std::string pointer);
    [[nodiscard]] std::string got() const;

    const nlohmann::json* m_value = nullptr;
    const JsonFile* m_file = nullptr;
    std::string m_fileName;  // used without a file
    std::string m_pointer;
    JsonErrors* m_errors = nullptr;
};

}  // namespace host
