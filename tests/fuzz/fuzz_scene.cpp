// Scene and template files from the fuzzer, built as the scene manager builds them: a bad
// file must end in a load error, never a crash.

#include "fuzz_support.h"
#include "host/data/scene_builder.h"
#include "host/scene/scene.h"
#include "host/scene/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::testing::Harness& h = fuzzsupport::harness();
    h.writeContent("scenes/Fuzz.json", fuzzsupport::asText(data, size));
    const std::filesystem::path file = h.contentDir() / "scenes" / "Fuzz.json";

    host::SceneBuilder scene(h.runtime(), "Fuzz", file);
    while (!scene.step(16)) {
    }
    (void)scene.takeScene();

    if (host::Scene* target = h.runtime().activeScene()) {
        host::SceneBuilder object(h.runtime(), file, *target);
        while (!object.step(16)) {
        }
        (void)object.takeObject();
    }
    h.clearLog();
    return 0;
}
