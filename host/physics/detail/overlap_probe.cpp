/*
 * Runs Bullet's narrow phase on one pair, apart from the world's step, and streams the contact
 * points to a caller's callback. The constructor builds a private configuration and dispatcher,
 * which later calls of test() reuse. test() wraps both objects, asks that dispatcher for an
 * algorithm, runs it once and gives its memory back. BridgedResult stands between algorithm and
 * callback and passes points on instead of storing them in the manifold.
 */
#include "host/physics/detail/overlap_probe.h"

namespace host::detail {
namespace {

// Small pools: a probe holds one pair's algorithm and manifold at a time (compounds and meshes
// a few more); beyond the pool Bullet allocates.
constexpr int kPoolSize = 32;

/// Hands each point on to the callback with the pair's objects in the manifold's order, as
/// Bullet's contactTest does.
struct BridgedResult final : btManifoldResult {
    BridgedResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                  btCollisionWorld::ContactResultCallback& cb)
        : btManifoldResult(a, b), callback(cb) {}

    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
        // An algorithm may have built its manifold with the pair reversed. Objects, part ids and
        // indices must then swap together, or the callback would read one side's index against the
        // other's shape.
        const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        const btCollisionObjectWrapper* first = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* second = swapped ? m_body0Wrap : m_body1Wrap;
        // Depth is negative in penetration: a point on B at y = 1, normal (0, 1, 0) and depth
        // -0.02 put the point on A at y = 0.98.
        const btVector3 pointOnA = pointOnB + normalOnB * depth;
        btManifoldPoint point(first->getCollisionObject()->getWorldTransform().invXform(pointOnA),
                              second->getCollisionObject()->getWorldTransform().invXform(pointOnB), normalOnB, depth);
        point.m_positionWorldOnA = pointOnA;
        point.m_positionWorldOnB = pointOnB;
        point.m_partId0 = swapped ? m_partId1 : m_partId0;
        point.m_partId1 = swapped ? m_partId0 : m_partId1;
        point.m_index0 = swapped ? m_index1 : m_index0;
        point.m_index1 = swapped ? m_index0 : m_index1;
        callback.addSingleResult(point, first, point.m_partId0, point.m_index0, second, point.m_partId1,
                                 point.m_index1);
    }

    btCollisionWorld::ContactResultCallback& callback;
};

}  // namespace

OverlapProbe::OverlapProbe() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(info);
    // The dispatcher keeps a pointer to the configuration, so the configuration is made first and,
    // being declared first, destroyed last.
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
}

OverlapProbe::~OverlapProbe() = default;

void OverlapProbe::test(const btCollisionObject& a, const btCollisionObject& b, const btDispatcherInfo& info,
                        btCollisionWorld::ContactResultCallback& result) {
    const btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = m_dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return;
    BridgedResult bridged(&wa, &wb, result);
    algorithm->processCollision(&wa, &wb, info, &bridged);
    // The algorithm was built in place in the dispatcher's memory, so `delete` would be wrong. The
    // destructor runs first because it releases what the algorithm holds, such as its manifold.
    algorithm->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(algorithm);
}

}  // namespace host::detail
