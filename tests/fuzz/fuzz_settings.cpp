// Configuration files from the fuzzer: the same text read as the settings, the layer names
// and collision list, and the house ad network's settings, each with its own reader.

#include "fuzz_support.h"
#include "host/adsdk/house_ad_network.h"
#include "host/app/settings.h"
#include "host/data/layers.h"
#include "host/physics/detail/layer_matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::testing::Harness& h = fuzzsupport::harness();
    const std::string_view text = fuzzsupport::asText(data, size);
    const std::filesystem::path content = h.contentDir() / "fuzz";
    const std::filesystem::path config = content / "config";
    for (const char* name : {"settings.json", "layers.json", "ads.json"})
        h.writeContent(std::filesystem::path("fuzz/config") / name, text);

    (void)host::Settings::load(content);
    host::LayerTable layers;
    layers.load(config / "layers.json");
    host::detail::LayerMatrix matrix;
    matrix.loadIgnoreList(config / "layers.json", layers);
    (void)host::readHouseAdSettings(config / "ads.json");
    h.clearLog();
    return 0;
}
