#pragma once
// Clips of keyframed local transforms, and the blend that poses an object and its children
// from them: what the clip player and the state-machine controller both play.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/reflect/field_codec.h"
#include "host/scene/handle.h"

namespace host {

class SceneObject;
class Transform;

struct ClipKey {
    float time = 0.0f;  // seconds from the clip's start
    std::optional<glm::vec3> position;
    std::optional<glm::quat> rotation;  // Euler degrees in scene data
    std::optional<glm::vec3> scale;
};

struct ClipTrack {
    /// Path from the animated root to the animated object ("" or "." for the root itself).
    std::string target;
    std::vector<ClipKey> keys;  // in time order
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    /// Clips of one layer replace each other; other layers play alongside.
    int layer = 0;
    std::vector<ClipTrack> tracks;
};

template <>
struct FieldCodec<AnimationClip> {
    static FieldError read(const nlohmann::json& j, AnimationClip& out, const FieldContext& ctx);
};

struct LocalPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

/// Weighted samples of clips, summed per target path; built for one frame, then applied.
class PoseBlend {
public:
    struct Target {
        glm::vec3 position{0.0f};
        float positionWeight = 0.0f;
        glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
        float rotationWeight = 0.0f;
        glm::vec3 scale{0.0f};
        float scaleWeight = 0.0f;

        /// Writes the blend as the local transform; a channel no clip keys is left as it is.
        /// Where a channel's weights sum below 1, `base` makes up the rest; without a base the
        /// samples are averaged.
        void apply(Transform& transform, const LocalPose* base) const;
    };

    /// Adds `clip` as it stands `seconds` after its start; a weight of 0 or less adds nothing.
    void add(const AnimationClip& clip, float seconds, float weight);
    [[nodiscard]] const std::map<std::string, Target>& targets() const { return m_targets; }

private:
    std::map<std::string, Target> m_targets;
};

/// The objects that tracks name, found from one root and remembered while they exist.
class ClipTargets {
public:
    /// The object at `path` from `root` ("" or "." is the root), or null.
    [[nodiscard]] SceneObject* find(SceneObject& root, const std::string& path);

private:
    std::map<std::string, Handle<SceneObject>> m_found;
};

}  // namespace host
