#pragma once
// What plays the game's sound sources on a device (OpenAlOutput); a run without one plays
// nothing and runs the same.

namespace host {

class Services;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Once a frame, after the GUI: brings the device in line with every AudioSource and
    /// the global pause.
    virtual void update(Services& services) = 0;
};

}  // namespace host
