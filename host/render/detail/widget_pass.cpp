// The renderer's 2D pass: widgets anchored in the world, the canvases' widget trees and the
// frame's GUI list, all as screen quads.

#include "host/render/renderer.h"

#include <algorithm>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "host/input/virtual_stick.h"
#include "host/render/detail/shaders.h"
#include "host/render/draw_lists.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/ui/button.h"
#include "host/ui/fade_group.h"
#include "host/ui/image.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"

namespace host {

using detail::at;

namespace {

constexpr float kTextSize = 22.0f;  // GUI text height in reference pixels

// Looks only at ancestors, so an object that is itself named Canvas doesn't count; drawWidgets()
// tests that name separately.
bool underCanvas(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o; o = o->parent())
        if (o->name() == "Canvas") return true;
    return false;
}

}  // namespace

// Sets the 2D state that drawQuad() relies on but doesn't set itself: no depth test, so later
// quads cover earlier ones, and alpha blending.
void Renderer::drawWidgets(Services& services, const View& view) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float sw = static_cast<float>(m_screenWidth), sh = static_cast<float>(m_screenHeight);

    // World-anchored widgets first (animal health bars), so the HUD covers them. Widgets
    // under a canvas (or the canvas itself) are laid out in it; the list is in tree order,
    // which is the order each canvas's tree is drawn in.
    std::vector<SceneObject*> anchored;
    std::vector<SceneObject*> inCanvas;
    const SceneObject* previous = nullptr;
    for (const Handle<RectTransform>& h : services.drawLists().widgets().entries()) {
        const RectTransform* widget = h.get();
        // Two RectTransforms on one object are neighbours in the list, so comparing with the
        // previous object is enough to keep it from being drawn twice.
        if (!widget || &widget->object() == previous) continue;  // one entry per object
        SceneObject& o = widget->object();
        previous = &o;
        if (!o.activeInHierarchy()) continue;
        // Outside a canvas, only an object with an Image is kept; other widgets there are not
        // drawn.
        if (o.name() == "Canvas" || underCanvas(o)) inCanvas.push_back(&o);
        else if (o.getComponent<Image>()) anchored.push_back(&o);
    }
    for (SceneObject* o : anchored) {
        const glm::vec4 clip = view.viewProjection * glm::vec4(o->transform().position(), 1.0f);
        if (clip.w <= 0.0f) continue;  // behind the camera
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Maps -1..1 to pixels and flips y, since screen y runs down: on an 800 by 600 screen,
        // (0.5, 0.5) lands at (600, 150). The rectangle has no size, so the widget is placed
        // around a single point.
        const ScreenRect point{(ndc.x * 0.5f + 0.5f) * sw, (0.5f - ndc.y * 0.5f) * sh, 0, 0};
        const ScreenRect r = o->getComponent<RectTransform>()->place(point, sw, sh);
        drawWidget(services, *o, r.x, r.y, r.width, r.height);
    }
    // A widget for which layoutRect() gives no rectangle is skipped.
    for (SceneObject* o : inCanvas)
        if (auto rect = layoutRect(*o, sw, sh)) drawWidget(services, *o, rect->x, rect->y, rect->width, rect->height);
}

// Paints one object's parts from back to front: picture or button background, slider, stick, then
// text. The parts are tested separately, so one object can show several. The group's alpha scales
// them all, and at zero nothing is drawn.
void Renderer::drawWidget(Services& services, SceneObject& object, float x, float y, float w, float h) {
    const float alpha = groupAlpha(object);
    if (alpha <= 0.0f) return;
    const Button* button = object.getComponent<Button>();
    // A missing or disabled button tints with white, which leaves the image's colour unchanged.
    const glm::vec4 tint = button && button->enabled() ? button->tint() : glm::vec4(1.0f);
    if (const Image* image = object.getComponent<Image>(); image && image->enabled()) {
        glm::vec4 color = image->color * tint;
        color.a *= image->fadeAlpha() * alpha;
        const RawImage* raw = dynamic_cast<const RawImage*>(image);
        // A RawImage with pixels in memory takes precedence over the picture path. With neither,
        // texture 0 makes drawQuad() paint plain colour.
        const unsigned texture = raw && raw->texture().pixels ? textureFor(services, raw->texture())
                                 : image->picture.empty()     ? 0
                                                              : textureFor(services, image->picture);
        drawQuad(x, y, w, h, color, texture, static_cast<int>(image->fillMethod), image->fillAmount());
    } else if (button && button->enabled()) {
        // Without an enabled Image, an enabled button still shows as a plain rectangle in its
        // tint.
        drawQuad(x, y, w, h, tint * glm::vec4(1, 1, 1, alpha));
    }
    if (const Slider* slider = object.getComponent<Slider>(); slider && slider->enabled()) {
        // A track, its filled part and a knob; a tall slider runs from the bottom up.
        const float t = slider->normalizedValue();
        // The longer side sets the direction; a square slider counts as horizontal.
        const bool vertical = h > w;
        const glm::vec4 fade{1, 1, 1, alpha};
        drawQuad(x, y, w, h, glm::vec4{0.08f, 0.12f, 0.18f, 0.55f} * fade);
        drawQuad(x, y, w, h, glm::vec4{0.95f, 0.75f, 0.2f, 0.9f} * fade, 0, vertical ? 1 : 0, t);
        // The knob is 1.3 times the track's thickness, so a 20 pixel track gets a 26 pixel knob
        // that stands out 3 pixels on either side. Its centre sits at the value: t = 0.25 on a 200
        // pixel wide track puts it 50 pixels from the left.
        const float knob = (vertical ? w : h) * 1.3f;
        if (vertical)
            drawQuad(x + w / 2 - knob / 2, y + h * (1 - t) - knob / 2, knob, knob, glm::vec4{1, 1, 1, 0.95f} * fade, 0, 3);
        else drawQuad(x + w * t - knob / 2, y + h / 2 - knob / 2, knob, knob, glm::vec4{1, 1, 1, 0.95f} * fade, 0, 3);
    }
    if (const VirtualStick* stick = object.getComponent<VirtualStick>(); stick && stick->enabled()) {
        // A round base filling the rectangle and a knob a third of its size; the knob's
        // travel is the base's radius, y upward as the axes read.
        const float base = std::min(w, h), knob = base / 3.0f;
        const glm::vec2 centre{x + w / 2, y + h / 2};
        // At a stick value of length 1 the offset is half of base minus knob: a base of 120 has a
        // knob of 40 that moves 40 pixels, so its edge just meets the base's edge. This local also
        // hides detail::at until the block ends.
        const glm::vec2 at = centre + glm::vec2(stick->value().x, -stick->value().y) * (base - knob) * 0.5f;
        drawQuad(centre.x - base / 2, centre.y - base / 2, base, base, {0.1f, 0.15f, 0.2f, 0.45f * alpha}, 0, 4);
        drawQuad(at.x - knob / 2, at.y - knob / 2, knob, knob, {1, 1, 1, (stick->held() ? 0.95f : 0.7f) * alpha}, 0, 4);
    }
    if (const Text* text = object.getComponent<Text>(); text && text->enabled() && !text->text.empty()) {
        glm::vec4 color = text->color;
        color.a *= alpha;
        // Font sizes are in reference pixels, so they are scaled to the actual screen; the box is
        // already in screen pixels.
        const float scale = referenceScale(static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
        drawTextIn(text->text, {x, y, w, h}, text->fontSize * scale, color, static_cast<int>(text->alignment),
                   text->wrap);
    }
}

// Commands are drawn in list order, so later ones cover earlier ones. It sets no blend or depth
// state and draws with whatever is current.
void Renderer::drawGuiList(Services& services) {
    const float scale = referenceScale(static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
    for (const Gui::Command& c : services.gui().commands()) {
        if (c.kind == Gui::Command::Kind::Texture) {
            const unsigned texture = textureFor(services, c.texture);
            // A texture that could not be loaded is left out here, whereas drawWidget() would
            // paint plain colour in its place.
            if (texture) drawQuad(c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.color, texture, 3);
        } else if (c.kind == Gui::Command::Kind::Rect) {
            drawQuad(c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.color, 0, 3);
        } else {
            // Only the rectangle's position and width are used: the text starts at the top left
            // and wraps when the width is above zero.
            drawText(c.text, c.rect.x, c.rect.y, c.rect.width, kTextSize * scale, c.color);
        }
    }
}

// The one place where this pass and the text pass issue a draw. Every uniform is set on each call,
// so no quad inherits a value from the one before.
void Renderer::drawQuad(float x, float y, float w, float h, glm::vec4 color, unsigned texture, int fillMethod, float fill,
                        glm::vec4 uv, bool glyph) {
    // Empty or fully transparent quads return before any GL call, so callers needn't check for
    // them.
    if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f) return;
    glUseProgram(m_quadProgram);
    glUniform4f(at(m_quadProgram, "uRect"), x, y, w, h);
    glUniform2f(at(m_quadProgram, "uScreen"), static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight));
    glUniform4fv(at(m_quadProgram, "uUv"), 1, glm::value_ptr(uv));
    glUniform4fv(at(m_quadProgram, "uColor"), 1, glm::value_ptr(color));
    // The glyph flag wins over the texture test, because a glyph quad has a texture too but needs
    // its own mode; texture 0 means plain colour.
    glUniform1i(at(m_quadProgram, "uMode"), glyph ? 2 : (texture ? 1 : 0));
    glUniform1i(at(m_quadProgram, "uFillMethod"), fillMethod);
    glUniform1f(at(m_quadProgram, "uFill"), fill);
    // The sampler is pointed at unit 0, the unit the texture is bound to just below.
    glUniform1i(at(m_quadProgram, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(m_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace host
