// Input maps from the fuzzer: config/input.json is the file players edit by hand, so every
// mistake in it must end in one log line and the built-in bindings.

#include "fuzz_support.h"
#include "host/input/sdl_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::testing::Harness& h = fuzzsupport::harness();
    h.writeContent("fuzz/config/input.json", fuzzsupport::asText(data, size));
    (void)host::InputMapping::load(h.contentDir() / "fuzz");
    h.clearLog();
    return 0;
}
