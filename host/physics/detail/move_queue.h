#pragma once
// Character moves queued during a step's onPhysicsStep calls and made together after them,
// spread over worker threads with results identical to making them one by one in the order
// they were queued, whatever the number of threads.
//
// Moves whose regions cannot touch are independent; the queue groups the rest into islands
// (characters whose reach overlaps, transitively), works islands out in parallel, each one
// serially in queue order, then commits every move in queue order on the calling thread. A
// move that reads beyond its island's region (pushed out of something far, say) sends the whole
// batch back to be made one move at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "host/physics/detail/character_mover.h"
#include "host/physics/physics_world.h"

namespace host {
class CharacterController;
class WorkerPool;
}  // namespace host

namespace host::detail {

class MoveQueue {
public:
    explicit MoveQueue(PhysicsWorld::Impl& world);
    ~MoveQueue();
    MoveQueue(const MoveQueue&) = delete;
    MoveQueue& operator=(const MoveQueue&) = delete;

    /// Moves queued from now until run() wait for it; outside, queueing moves at once.
    void open() { m_open = true; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    void queue(CharacterController& controller, ColliderBody& body, glm::vec3 displacement);
    /// A collider leaving the world takes its waiting move with it.
    void forget(const ColliderBody& body);
    /// Makes every waiting move and closes the queue.
    void run();

    /// Threads that work batches out, the caller included (1: one move after another), and
    /// the fewest moves a batch must have to be spread over them.
    void setThreads(int threads, int fewestToSpread);
    [[nodiscard]] int threads() const { return m_threads; }
    [[nodiscard]] int fewestToSpread() const { return static_cast<int>(m_fewestToSpread); }
    /// The calling thread's scratch, also for moves made at once.
    [[nodiscard]] MoveContext& mainContext() { return *m_contexts.front(); }
    /// Batches made in islands over the threads so far (the rest went one by one).
    [[nodiscard]] std::uint64_t batchesInIslands() const { return m_batchesInIslands; }

private:
    struct Request {
        CharacterController* controller;
        ColliderBody* body;
        glm::vec3 displacement;
    };
    struct Fence;
    /// Moves [first, first + count) of m_order, and of m_members (those by fenceMin.x).
    struct Island {
        int first = 0;
        int count = 0;
        btScalar widest = 0;
    };
    struct UnionFind;

    /// Makes the moves queued so far, leaving the queue open.
    void flush();
    void runOneByOne();
    /// Whether the worker threads are there (started now if need be).
    bool startPool();
    /// Returns false when the batch must be made one by one instead.
    bool runInIslands();
    /// Runs `each(i, context)` for i in [0, count) over the threads, in chunks.
    void spread(std::size_t count, const std::function<void(std::size_t, MoveContext&)>& each);
    void buildIslands();
    void sortFences(float rowDepth);
    void joinOverlaps(float widest);
    void commitInOrder();
    /// Returns false when a move read beyond its fence.
    bool solveIsland(const Island& island, MoveContext& context);

    PhysicsWorld::Impl& m_world;
    bool m_open = false;
    int m_threads = 1;
    std::size_t m_fewestToSpread = 1000;
    std::uint64_t m_batchesInIslands = 0;
    std::vector<Request> m_requests;
    std::vector<Request> m_batch;  // the requests being made
    std::vector<std::unique_ptr<MoveContext>> m_contexts;
    std::unique_ptr<WorkerPool> m_pool;

    // One batch's working lists, kept to reuse their storage (and, for m_sorted, its order).
    std::vector<Request> m_live;  // the batch's requests that can move
    std::vector<PreparedMove> m_moves;
    std::vector<MoveResult> m_results;
    std::vector<btTransform> m_poses;
    std::vector<btVector3> m_fenceMin;
    std::vector<btVector3> m_fenceMax;
    std::vector<Fence> m_sorted;  // by row, then minX
    float m_rowDepth = 0.0f;
    std::unique_ptr<UnionFind> m_union;
    std::vector<int> m_islandOf;          // per move
    std::vector<int> m_order;             // moves grouped by island, queue order within each
    std::vector<IslandMember> m_members;  // per island, by fenceMin.x
    std::vector<Island> m_islands;
    std::vector<int> m_jobs;  // first island of each job, and one past the last
};

}  // namespace host::detail
