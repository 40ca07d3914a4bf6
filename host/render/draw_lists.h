#pragma once
// The renderer's lists of what it may draw: the mesh renderers, particle emitters, water
// surfaces and UI widgets (objects with a RectTransform) of the loaded scenes. The run adds a
// component when it comes alive and says when an object moves in the tree; the lists drop
// destroyed components themselves (they hold handles), so a frame never walks the whole tree.
// Each list reads in the order of the scene tree, as a walk would find them: the active
// scene, then the kept objects; parents before children; an object's components in order.
// Whether a listed component is drawn this frame (enabled, object active) is asked per frame.

#include <cstdint>
#include <vector>

#include "host/scene/handle.h"

namespace host {

class Component;
class MeshRenderer;
class ParticleEmitter;
class RectTransform;
class Services;
class WaterSurface;

class DrawLists {
public:
    template <class T>
    class List {
    public:
        [[nodiscard]] const std::vector<Handle<T>>& entries() const { return m_entries; }

    private:
        friend class DrawLists;
        std::vector<Handle<T>> m_entries;
        bool m_unordered = false;  // added to since the last sort
    };

    /// A component came alive (its object joined a running scene, or it was added to one);
    /// kept when it is of a kind the renderer draws. Called by the run.
    void componentCreated(Component& component);
    /// An object changed parent or scene: the lists are sorted again before the next draw.
    void treeChanged() { m_treeChanged = true; }

    /// Drops destroyed components and puts the lists back in tree order when something was
    /// added or moved; once per frame, before the lists are read.
    void refresh(Services& services);

    [[nodiscard]] const List<MeshRenderer>& meshRenderers() const { return m_meshRenderers; }
    [[nodiscard]] const List<ParticleEmitter>& emitters() const { return m_emitters; }
    [[nodiscard]] const List<WaterSurface>& waterSurfaces() const { return m_waterSurfaces; }
    /// One entry per widget component; an object with two RectTransforms shows up twice,
    /// next to each other.
    [[nodiscard]] const List<RectTransform>& widgets() const { return m_widgets; }

    /// How many times a list was sorted (the benchmark's check that steady frames do not).
    [[nodiscard]] std::uint64_t sorts() const { return m_sorts; }

private:
    template <class T>
    [[nodiscard]] bool keep(Component& component, List<T>& list);
    template <class T>
    void refreshList(Services& services, List<T>& list);

    List<MeshRenderer> m_meshRenderers;
    List<ParticleEmitter> m_emitters;
    List<WaterSurface> m_waterSurfaces;
    List<RectTransform> m_widgets;
    bool m_treeChanged = false;
    std::uint64_t m_sorts = 0;
};

}  // namespace host
