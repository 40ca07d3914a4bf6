/*
 * Checks the geometry that drawing rests on, without a window or GL context. One test builds each
 * named mesh flat and smooth and measures its bounds and normals; the others give
 * RectTransform::place a parent rectangle and a window size and compare the pixel rectangle that
 * comes back. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/render/meshes.h"
#include "host/ui/rect_transform.h"

namespace {

// Every shape fits the unit box, so a MeshRenderer's size is its extent, and flat shading
// gives outward face normals.
TEST(Meshes, EveryShapeFillsTheUnitBoxWithOutwardFaces) {
    for (const char* shape : {"box", "sphere", "cylinder", "cone", "capsule", "plane", "wedge"}) {
        for (bool smooth : {false, true}) {
            const host::MeshData m = host::buildMesh(shape, smooth);
            ASSERT_FALSE(m.vertices.empty()) << shape;
            // Triangles are stored unindexed, three vertices each; the face loop below reads i + 2
            // and relies on this.
            ASSERT_EQ(m.vertices.size() % 3, 0u) << shape;
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const host::MeshVertex& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << shape;
            }
            EXPECT_NEAR(hi.x - lo.x, 1.0f, 0.01f) << shape;
            EXPECT_NEAR(hi.z - lo.z, 1.0f, 0.01f) << shape;
            EXPECT_NEAR(hi.y - lo.y, std::string(shape) == "plane" ? 0.0f : 1.0f, 0.01f) << shape;
            if (smooth) continue;
            for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
                // The shapes surround the origin, so an outward normal never points against the
                // face's centroid. A face whose plane passes through the origin gives 0, and the
                // small negative bound absorbs rounding there.
                const glm::vec3 centre = (m.vertices[i].position + m.vertices[i + 1].position + m.vertices[i + 2].position) / 3.0f;
                EXPECT_GE(glm::dot(m.vertices[i].normal, centre), -1e-4f) << shape << " face " << i / 3;
                EXPECT_EQ(m.vertices[i].normal, m.vertices[i + 2].normal) << shape;
            }
        }
    }
    EXPECT_TRUE(host::buildMesh("blob", false).vertices.empty());
}

// Placement in a 1280×720 reference space; the window below is 640×360 (half scale).
TEST(RectTransformPlacement, AnchorsPivotOffsetAndSizeGiveTheRectangle) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, offset, size;
        host::ScreenRect expected;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {270, 155, 100, 50}},
        {"top left corner", {0, 0}, {0, 0}, {0, 0}, {24, 24}, {320, 28}, {12, 12, 160, 14}},
        {"bottom right corner", {1, 1}, {1, 1}, {1, 1}, {-60, -70}, {130, 130}, {545, 260, 65, 65}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {10, 10, 620, 340}},
        {"stretched across the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 50}, {0, 5, 640, 25}},
        {"negative size collapses", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, 20}, {320, 175, 0, 10}},
    };
    // Bottom right corner, at half scale: the anchor is (640, 360), the offset (-30, -35) puts the
    // pivot at (610, 325), and subtracting the 65-pixel size gives (545, 260). With split anchors
    // the size adds to the span, 640 - 20 = 620. A negative width becomes 0 before the pivot is
    // applied, so x stays 320.
    for (const Case& c : cases) {
        host::RectTransform r;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.offset = c.offset;
        r.size = c.size;
        const host::ScreenRect got = r.place({0, 0, 640, 360}, 640, 360);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_FLOAT_EQ(got.height, c.expected.height) << c.name;
    }
}

TEST(RectTransformPlacement, WiderWindowsKeepTheLayoutWholeAndCentredAnchorsCentred) {
    EXPECT_FLOAT_EQ(host::referenceScale(1280, 720), 1.0f);
    EXPECT_FLOAT_EQ(host::referenceScale(2560, 720), 1.0f);
    // The smaller ratio wins: min(1920 / 1280, 1440 / 720) = min(1.5, 2) = 1.5.
    EXPECT_FLOAT_EQ(host::referenceScale(1920, 1440), 1.5f);
    host::RectTransform r;
    r.size = {100, 100};
    // Anchors and pivot keep their defaults, which must be centred: 2560 / 2 - 100 / 2 = 1230.
    const host::ScreenRect got = r.place({0, 0, 2560, 720}, 2560, 720);
    EXPECT_FLOAT_EQ(got.x, 1230.0f);
    EXPECT_FLOAT_EQ(got.width, 100.0f);
}

}  // namespace
