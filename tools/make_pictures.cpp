// Writes the game's small pictures into a content folder: the thumbnails of the shipped
// promotion feed (promo/thumbs/) and the level grid's lock (ui/lock.png); with --icons, the
// desktop icon at each size into a hicolor icon tree. Every picture is drawn here from
// gradients and simple shapes, the same bytes on every run, so no picture file comes from
// elsewhere.
//
//     make_pictures CONTENT_FOLDER
//     make_pictures --icons ICON_FOLDER NAME SIZE...

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Shapes are tests on a point in the unit square (0,0 top left, y downward).
using Shape = std::function<bool(float x, float y)>;

class Canvas {
public:
    explicit Canvas(int size) : m_size(size), m_pixels(static_cast<std::size_t>(size) * size, Colour{0, 0, 0, 0}) {}

    // A vertical gradient over the whole picture.
    void gradient(Colour top, Colour bottom) {
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x) at(x, y) = mix(top, bottom, (y + 0.5f) / m_size);
    }

    // Paints `colour` over the part of each pixel that `inside` covers (4×4 samples a pixel,
    // so edges come out smooth).
    void fill(const Shape& inside, Colour colour) {
        fill(inside, [=](float, float) { return colour; });
    }

    // The same with a colour that changes over the picture (taken at each pixel's centre).
    void fill(const Shape& inside, const std::function<Colour(float x, float y)>& paint) {
        constexpr int kSamples = 4;
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += inside((x + (sx + 0.5f) / kSamples) / m_size, (y + (sy + 0.5f) / kSamples) / m_size);
                if (hits == 0) continue;
                const Colour colour = paint((x + 0.5f) / m_size, (y + 0.5f) / m_size);
                const float cover = colour.a * static_cast<float>(hits) / (kSamples * kSamples);
                Colour& p = at(x, y);
                const float alpha = cover + p.a * (1.0f - cover);
                const auto over = [&](float src, float dst) {
                    return alpha > 0.0f ? (src * cover + dst * p.a * (1.0f - cover)) / alpha : 0.0f;
                };
                p = {over(colour.r, p.r), over(colour.g, p.g), over(colour.b, p.b), alpha};
            }
    }

    bool writePng(const std::filesystem::path& file) const {
        std::vector<unsigned char> bytes;
        bytes.reserve(m_pixels.size() * 4);
        for (const Colour& p : m_pixels)
            for (float c : {p.r, p.g, p.b, p.a})
                bytes.push_back(static_cast<unsigned char>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)));
        if (stbi_write_png(file.string().c_str(), m_size, m_size, 4, bytes.data(), m_size * 4)) return true;
        std::fprintf(stderr, "make_pictures: cannot write %s\n", file.string().c_str());
        return false;
    }

private:
    Colour& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_size + x]; }

    int m_size;
    std::vector<Colour> m_pixels;
};

Shape circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1.0f; };
}

Shape box(float left, float top, float right, float bottom) {
    return [=](float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

Shape roundedBox(float left, float top, float right, float bottom, float radius) {
    return [=](float x, float y) {
        const float dx = std::max({left + radius - x, 0.0f, x - (right - radius)});
        const float dy = std::max({top + radius - y, 0.0f, y - (bottom - radius)});
        return x >= left && x <= right && y >= top && y <= bottom && dx * dx + dy * dy <= radius * radius;
    };
}

// The triangle a, b, c (either winding).
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        const auto side = [&](float x1, float y1, float x2, float y2) {
            return (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1);
        };
        const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
}

Shape minus(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// "Tide Runner": a curling wave under an evening sun.
Canvas tideRunner() {
    Canvas c(256);
    c.gradient({1.0f, 0.78f, 0.45f, 1}, {0.98f, 0.45f, 0.35f, 1});
    c.fill(circle(0.72f, 0.3f, 0.13f), {1.0f, 0.95f, 0.7f, 1});
    // The wave's face rises to a crest that curls over to the left.
    const auto surface = [](float x) { return 0.62f - 0.28f * std::exp(-std::pow((x - 0.42f) / 0.2f, 2.0f)); };
    c.fill([=](float x, float y) { return y >= surface(x); }, {0.05f, 0.4f, 0.62f, 1});
    c.fill([=](float x, float y) { return y >= surface(x) && y <= surface(x) + 0.045f; }, {0.93f, 0.98f, 1.0f, 1});
    c.fill(minus(circle(0.33f, 0.4f, 0.11f), circle(0.3f, 0.44f, 0.075f)), {0.93f, 0.98f, 1.0f, 1});
    for (int band = 0; band < 3; ++band) {
        const float base = 0.78f + band * 0.07f;
        const auto ripple = [=](float x, float y) {
            return std::abs(y - (base + 0.015f * std::sin(x * kTau * 3.0f + band))) < 0.008f;
        };
        c.fill(ripple, {0.55f, 0.8f, 0.95f, 0.8f});
    }
    return c;
}

// "Harbour Hopper": a little sailing boat on a calm sea.
Canvas harbourHopper() {
    Canvas c(256);
    c.gradient({0.45f, 0.75f, 0.98f, 1}, {0.8f, 0.93f, 1.0f, 1});
    c.fill(box(0, 0.68f, 1, 1), {0.1f, 0.45f, 0.7f, 1});
    // The hull: wide at the deck, narrower at the waterline.
    c.fill([](float x, float y) {
        const float t = (y - 0.62f) / 0.12f;
        return t >= 0.0f && t <= 1.0f && x >= 0.24f + 0.08f * t && x <= 0.76f - 0.08f * t;
    }, {0.85f, 0.2f, 0.18f, 1});
    c.fill(box(0.49f, 0.18f, 0.52f, 0.63f), {0.35f, 0.22f, 0.12f, 1});
    c.fill(triangle(0.53f, 0.2f, 0.53f, 0.58f, 0.78f, 0.58f), {0.98f, 0.98f, 0.95f, 1});
    c.fill(triangle(0.48f, 0.28f, 0.48f, 0.58f, 0.3f, 0.58f), {0.95f, 0.9f, 0.75f, 1});
    c.fill([](float x, float y) { return std::abs(y - (0.78f + 0.01f * std::sin(x * kTau * 4.0f))) < 0.007f; },
           {0.7f, 0.88f, 1.0f, 0.9f});
    return c;
}

// "Deep Fin": a fish in deep water with bubbles rising.
Canvas deepFin() {
    Canvas c(256);
    c.gradient({0.1f, 0.55f, 0.75f, 1}, {0.02f, 0.12f, 0.3f, 1});
    const Colour fish{0.98f, 0.68f, 0.15f, 1};
    c.fill(minus(ellipse(0.45f, 0.52f, 0.26f, 0.15f), circle(0.3f, 0.48f, 0.025f)), fish);
    c.fill(triangle(0.66f, 0.52f, 0.88f, 0.36f, 0.88f, 0.68f), fish);
    c.fill(triangle(0.38f, 0.4f, 0.5f, 0.3f, 0.56f, 0.41f), fish);
    c.fill(circle(0.3f, 0.48f, 0.012f), {0.05f, 0.05f, 0.1f, 1});
    for (auto [x, y, r] : {std::array{0.2f, 0.3f, 0.025f}, {0.16f, 0.2f, 0.018f}, {0.22f, 0.12f, 0.012f}})
        c.fill(minus(circle(x, y, r), circle(x, y, r * 0.6f)), {0.85f, 0.95f, 1.0f, 0.9f});
    return c;
}

// A padlock on a clear background: a golden body with a keyhole under a grey shackle.
Canvas padlock() {
    Canvas c(96);
    const Colour steel{0.72f, 0.74f, 0.78f, 1};
    c.fill(minus(minus(circle(0.5f, 0.4f, 0.24f), circle(0.5f, 0.4f, 0.15f)), box(0, 0.4f, 1, 1)), steel);
    c.fill(box(0.26f, 0.4f, 0.35f, 0.5f), steel);
    c.fill(box(0.65f, 0.4f, 0.74f, 0.5f), steel);
    c.fill(roundedBox(0.16f, 0.46f, 0.84f, 0.92f, 0.08f), {0.96f, 0.74f, 0.2f, 1});
    c.fill(roundedBox(0.2f, 0.5f, 0.8f, 0.56f, 0.03f), {1.0f, 0.86f, 0.45f, 1});
    c.fill(circle(0.5f, 0.66f, 0.07f), {0.3f, 0.2f, 0.08f, 1});
    c.fill(triangle(0.5f, 0.66f, 0.44f, 0.82f, 0.56f, 0.82f), {0.3f, 0.2f, 0.08f, 1});
    return c;
}

// The desktop icon: a shark's fin cutting the sea towards an orange boat, in a round badge
// with a dark rim so it stands out on light and dark panels alike. Few, bold shapes: it has
// to read at 16 pixels.
Canvas emblem(int size) {
    Canvas c(size);
    c.fill(circle(0.5f, 0.5f, 0.48f), {0.04f, 0.13f, 0.27f, 1});
    const float horizon = 0.5f;
    c.fill(circle(0.5f, 0.5f, 0.42f), [=](float, float y) {
        return y < horizon ? mix({0.55f, 0.84f, 1.0f, 1}, {0.8f, 0.94f, 1.0f, 1}, y / horizon)
                           : mix({0.1f, 0.5f, 0.8f, 1}, {0.03f, 0.22f, 0.5f, 1}, (y - horizon) / (1.0f - horizon));
    });
    // The boat sits on the horizon: a hull wider at the deck, a white cabin.
    c.fill([=](float x, float y) {
        const float t = (y - 0.4f) / (horizon + 0.03f - 0.4f);
        return t >= 0.0f && t <= 1.0f && x >= 0.16f + 0.07f * t && x <= 0.6f - 0.05f * t;
    }, {0.98f, 0.45f, 0.12f, 1});
    c.fill(box(0.26f, 0.3f, 0.44f, 0.41f), {0.98f, 0.98f, 0.96f, 1});
    // The fin: a curved leading edge up to a tip that leans back, a hollow trailing edge; it
    // rises out of a crest of foam.
    const float tipX = 0.72f, tipY = 0.43f, baseY = 0.78f;
    c.fill(ellipse(0.6f, baseY, 0.27f, 0.055f), {0.95f, 0.99f, 1.0f, 1});
    c.fill([=](float x, float y) {
        const float t = (y - tipY) / (baseY - tipY);
        if (t < 0.0f || t > 1.0f) return false;
        return x >= tipX + (0.4f - tipX) * std::pow(t, 0.65f) && x <= tipX + (0.84f - tipX) * std::pow(t, 2.2f);
    }, {0.16f, 0.2f, 0.26f, 1});
    return c;
}

// One icon a size, as NAME.png under ICON_FOLDER/hicolor/SIZExSIZE/apps/.
int writeIcons(const std::filesystem::path& folder, const std::string& name, const std::vector<int>& sizes) {
    for (int size : sizes) {
        const std::string side = std::to_string(size);
        const auto apps = folder / "hicolor" / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(apps, ec);
        if (!emblem(size).writePng(apps / (name + ".png"))) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--icons") {
        std::vector<int> sizes;
        for (int i = 4; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size < 8 || size > 1024) {
                std::fprintf(stderr, "make_pictures: icon size %s is not in 8..1024\n", argv[i]);
                return 2;
            }
            sizes.push_back(size);
        }
        return writeIcons(argv[2], argv[3], sizes);
    }
    if (argc != 2) {
        std::fputs("usage: make_pictures CONTENT_FOLDER\n"
                   "       make_pictures --icons ICON_FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    const std::filesystem::path content = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(content / "promo" / "thumbs", ec);
    std::filesystem::create_directories(content / "ui", ec);

    const bool ok = tideRunner().writePng(content / "promo" / "thumbs" / "tide_runner.png") &&
                    harbourHopper().writePng(content / "promo" / "thumbs" / "harbour_hopper.png") &&
                    deepFin().writePng(content / "promo" / "thumbs" / "deep_fin.png") &&
                    padlock().writePng(content / "ui" / "lock.png");
    return ok ? 0 : 1;
}
