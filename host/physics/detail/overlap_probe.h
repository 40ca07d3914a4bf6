#pragma once
// Overlap tests of one pair of collision objects, run with a collision dispatcher of the
// probe's own. The world's dispatcher keeps one list of manifolds and pools of memory that
// two threads must not share, so each thread that moves characters keeps a probe.

#include <memory>

#include <btBulletDynamicsCommon.h>

namespace host::detail {

class OverlapProbe {
public:
    OverlapProbe();
    ~OverlapProbe();
    OverlapProbe(const OverlapProbe&) = delete;
    OverlapProbe& operator=(const OverlapProbe&) = delete;

    /// Reports the contact points of `a` against `b` to `result`, as Bullet's contactTest does
    /// for each object it finds. Reads both objects; changes neither.
    void test(const btCollisionObject& a, const btCollisionObject& b, const btDispatcherInfo& info,
              btCollisionWorld::ContactResultCallback& result);

private:
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
};

}  // namespace host::detail
