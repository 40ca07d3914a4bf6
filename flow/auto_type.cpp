#include "flow/auto_type.h"

#include <utility>
#include <vector>

#include "host/reflect/type_info.h"

namespace game {
namespace {

// A character is one UTF-8 sequence, so accented letters and dashes type whole.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size()) length = text.size() - i;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

void AutoType::describe(host::TypeBuilder<AutoType>& t) { t.field("letterPause", &AutoType::letterPause); }

void AutoType::typeText(host::Text* txt, std::string messg) {
    message = std::move(messg);
    if (txt) txt->setText("");
    startRoutine(TypeText(txt ? host::Handle<host::Text>(txt) : host::Handle<host::Text>()));
}

// The characters are taken when the routine starts; a later typeText does not change them.
host::Routine AutoType::TypeText(host::Handle<host::Text> txt) {
    const std::vector<std::string> letters = characters(message);
    for (const std::string& letter : letters) {
        if (host::Text* text = txt.get()) text->setText(text->text + letter);
        co_await host::nextFrame();
        co_await host::seconds(letterPause);
    }
}

}  // namespace game
