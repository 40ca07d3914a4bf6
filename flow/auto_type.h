#pragma once
// Typewriter text: types a message into a UI text one character at a time, a frame and
// `letterPause` seconds of game time after each character.

#include <string>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/time/routine.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class AutoType : public host::Component {
public:
    /// Seconds of game time after each typed character.
    float letterPause = 0.2f;

    /// Clears `txt` and starts typing `messg` into it. A second call while one is typing
    /// starts a second routine beside the first; both append to the same text.
    void typeText(host::Text* txt, std::string messg);

    static void describe(host::TypeBuilder<AutoType>& t);

private:
    host::Routine TypeText(host::Handle<host::Text> txt);

    std::string message;
};

}  // namespace game
