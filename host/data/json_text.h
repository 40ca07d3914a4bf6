#pragma once
// Places in the text of a JSON file (comments allowed): where the value a JSON pointer names
// was written, so errors about a value of the wrong kind can name its line and column.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// Byte offsets in the text of one value.
struct JsonTextSpot {
    std::size_t value = 0;
    /// The opening quote of its key when the value is an object member.
    std::optional<std::size_t> key;
};

/// Where the value at JSON pointer `pointer` ("" the whole document, "/objects/0/name") is
/// written in `text`; none when the pointer is malformed or names no value. A key written
/// twice names its last value, as the parser keeps it. Meant for text that parsed.
[[nodiscard]] std::optional<JsonTextSpot> findJsonValue(std::string_view text, std::string_view pointer);

struct TextPlace {
    std::size_t line = 1;
    std::size_t column = 1;  // in bytes from the line's start
};

/// The 1-based line and column of byte `offset` (clamped to the text).
[[nodiscard]] TextPlace placeOf(std::string_view text, std::size_t offset);

/// The byte offset where lists and objects first nest deeper than `limit`, if they do.
/// Strings and comments are skipped.
[[nodiscard]] std::optional<std::size_t> findNestingPast(std::string_view text, std::size_t limit);

/// Appends "/" and `key` escaped as a JSON pointer token ("~" -> "~0", "/" -> "~1").
void appendPointerToken(std::string& pointer, std::string_view key);

}  // namespace host
