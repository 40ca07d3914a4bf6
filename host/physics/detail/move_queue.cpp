#include "host/physics/detail/move_queue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numeric>
#include <string>
#include <unordered_set>

#include "host/physics/character_controller.h"
#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/world_impl.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/util/log.h"
#include "host/util/worker_pool.h"

namespace host::detail {
namespace {

// A batch is at least this many moves, whatever the world is told: fewer have nothing to share.
constexpr int kFewestToSpread = 2;
// Reading where movers start is quick: below this many a round on the threads costs more.
constexpr std::size_t kMinMovesToPrepareOnThreads = 512;
// Each thread's share of a batch is cut into this many jobs, so that a thread that got
// large islands does not hold up the rest.
constexpr std::size_t kJobsPerThread = 4;
// Room around a move's reach for being pushed out of something before it sets off, metres.
constexpr float kFenceMargin = 0.15f;
// Rows of the island sweep are a multiple of this deep, metres, so that they stay the same
// from step to step and last step's order of fences needs little sorting.
constexpr float kRowStep = 0.5f;
constexpr int kMaxThreads = 64;

}  // namespace

struct MoveQueue::UnionFind {
    std::vector<int> parent;
    void reset(std::size_t n) {
        parent.resize(n);
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            int& p = parent[static_cast<std::size_t>(i)];
            p = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
    // The lower index becomes the root: an island's root is its first move in the queue.
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
};

namespace {

/// Whether one character's object lies below another's that also moves in the batch: its start
/// would depend on the other's move, which a batch reads before any move is made.
bool anyNested(const std::vector<PreparedMove>& moves) {
    const bool anyChild =
        std::any_of(moves.begin(), moves.end(), [](const PreparedMove& m) { return m.controller->object().parent(); });
    if (!anyChild) return false;
    std::unordered_set<const SceneObject*> movers;
    for (const PreparedMove& m : moves) movers.insert(&m.controller->object());
    for (const PreparedMove& m : moves)
        for (const SceneObject* p = m.controller->object().parent(); p; p = p->parent())
            if (movers.count(p)) return true;
    return false;
}

}  // namespace

// The sweep's view of a fence: its row along z, then its extent.
struct MoveQueue::Fence {
    int row;
    int move;
    float minX, maxX, minY, maxY, minZ, maxZ;
    [[nodiscard]] bool before(const Fence& o) const {
        if (row != o.row) return row < o.row;
        if (minX != o.minX) return minX < o.minX;
        return move < o.move;
    }
};

MoveQueue::MoveQueue(PhysicsWorld::Impl& world) : m_world(world), m_union(std::make_unique<UnionFind>()) {
    m_contexts.push_back(std::make_unique<MoveContext>());
}

MoveQueue::~MoveQueue() = default;

void MoveQueue::setThreads(int threads, int fewestToSpread) {
    m_fewestToSpread = static_cast<std::size_t>(std::max(fewestToSpread, kFewestToSpread));
    threads = std::clamp(threads, 1, kMaxThreads);
    if (threads == m_threads) return;
    m_threads = threads;
    m_pool.reset();  // started again, with the new count, by the next batch that needs it
}

void MoveQueue::queue(CharacterController& controller, ColliderBody& body, glm::vec3 displacement) {
    // A second move of one character in a step starts where its first ends: make those first.
    if (body.moveQueued) flush();
    body.moveQueued = true;
    m_requests.push_back({&controller, &body, displacement});
}

void MoveQueue::forget(const ColliderBody& body) {
    if (!body.moveQueued) return;
    std::erase_if(m_requests, [&](const Request& r) { return r.body == &body; });
}

void MoveQueue::run() {
    flush();
    m_open = false;
}

void MoveQueue::flush() {
    if (m_requests.empty()) return;
    m_batch.swap(m_requests);
    m_requests.clear();
    for (const Request& r : m_batch) r.body->moveQueued = false;
    const bool inIslands = m_threads > 1 && m_batch.size() >= m_fewestToSpread && startPool();
    // The workers take a while to wake: let them, while this thread reads what it needs.
    if (inIslands) m_pool->wake();
    // What the step's calls changed is in the world before any move reads it.
    m_world.ensureSynced();
    if (!inIslands || !runInIslands()) runOneByOne();
    m_batch.clear();
}

bool MoveQueue::startPool() {
    if (m_pool) return true;
    try {
        m_pool = std::make_unique<WorkerPool>(m_threads);
    } catch (const std::exception& e) {
        log(std::string("Physics: move threads could not start (") + e.what() + "); moves are made one by one");
        m_threads = 1;
        return false;
    }
    while (static_cast<int>(m_contexts.size()) < m_threads) m_contexts.push_back(std::make_unique<MoveContext>());
    return true;
}

void MoveQueue::runOneByOne() {
    for (const Request& r : m_batch) (void)r.controller->move(r.displacement);
}

void MoveQueue::spread(std::size_t count, const std::function<void(std::size_t, MoveContext&)>& each) {
    const std::size_t share = std::max<std::size_t>(16, count / (static_cast<std::size_t>(m_threads) * kJobsPerThread));
    const auto jobs = static_cast<int>((count + share - 1) / share);
    m_pool->run(jobs, [&](int job, int worker) {
        MoveContext& context = *m_contexts[static_cast<std::size_t>(worker)];
        const std::size_t from = static_cast<std::size_t>(job) * share;
        for (std::size_t i = from; i < std::min(count, from + share); ++i) each(i, context);
    });
}

bool MoveQueue::runInIslands() {
    m_live.clear();
    for (const Request& r : m_batch)
        if (r.controller->canMove(r.displacement)) m_live.push_back(r);
    if (m_live.size() < m_fewestToSpread) return false;


    // Reading every mover's start leaves the scene as it is: spread too, when there are enough.
    m_moves.resize(m_live.size());
    const float frameDelta = m_world.services.clock().deltaTime();
    const auto prepare = [&](std::size_t i, MoveContext&) {
        const Request& r = m_live[i];
        m_moves[i].controller = r.controller;
        r.controller->prepareMove(r.displacement, frameDelta, m_moves[i]);
    };
    if (m_live.size() >= kMinMovesToPrepareOnThreads) {
        spread(m_live.size(), prepare);
    } else {
        for (std::size_t i = 0; i < m_live.size(); ++i) prepare(i, mainContext());
    }
    std::erase_if(m_moves, [](const PreparedMove& m) { return !m.usable; });
    if (m_moves.size() < m_fewestToSpread || anyNested(m_moves)) return false;

    buildIslands();
    const std::size_t n = m_moves.size();
    m_results.assign(n, MoveResult{});
    m_poses.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_poses[i] = m_moves[i].body->object->getWorldTransform();
        m_moves[i].body->batchIsland = m_islandOf[i];
    }

    std::atomic<bool> escaped{false};
    m_pool->run(static_cast<int>(m_jobs.size()) - 1, [&](int job, int worker) {
        MoveContext& context = *m_contexts[static_cast<std::size_t>(worker)];
        const int end = m_jobs[static_cast<std::size_t>(job) + 1];
        for (int k = m_jobs[static_cast<std::size_t>(job)]; k < end; ++k) {
            if (escaped.load(std::memory_order_relaxed)) return;
            if (!solveIsland(m_islands[static_cast<std::size_t>(k)], context))
                escaped.store(true, std::memory_order_relaxed);
        }
    });

    for (const PreparedMove& move : m_moves) move.body->batchIsland = -1;
    if (escaped.load()) {
        for (std::size_t i = 0; i < n; ++i) m_moves[i].body->object->setWorldTransform(m_poses[i]);
        return false;
    }
    commitInOrder();
    ++m_batchesInIslands;
    return true;
}

void MoveQueue::commitInOrder() {
    // One thread commits, over objects the move threads have just worked on: most of its time
    // would go waiting for memory, so it asks for each move's objects some moves ahead, in
    // the order their addresses become known.
    constexpr std::size_t kFar = 16;
    constexpr std::size_t kMid = 10;
    constexpr std::size_t kNear = 5;
    const std::size_t n = m_moves.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kFar < n) {
            __builtin_prefetch(m_moves[i + kFar].controller);
            __builtin_prefetch(m_moves[i + kFar].body);
        }
        if (i + kMid < n) {
            const PreparedMove& m = m_moves[i + kMid];
            __builtin_prefetch(m.controller->m_state.get(), 1);
            __builtin_prefetch(&m.controller->object().transform(), 1);
            __builtin_prefetch(m.body->object.get());
        }
        if (i + kNear < n) __builtin_prefetch(m_moves[i + kNear].body->object->getBroadphaseHandle(), 1);
        m_moves[i].controller->commitMove(m_moves[i], m_results[i]);
    }
}

bool MoveQueue::solveIsland(const Island& island, MoveContext& context) {
    MoveScope scope;
    scope.island = static_cast<int>(&island - m_islands.data());
    scope.members = std::span<const IslandMember>(m_members).subspan(static_cast<std::size_t>(island.first),
                                                                     static_cast<std::size_t>(island.count));
    scope.widestMember = island.widest;
    for (int k = 0; k < island.count; ++k) {
        const auto i = static_cast<std::size_t>(m_order[static_cast<std::size_t>(island.first + k)]);
        scope.fenceMin = m_fenceMin[i];
        scope.fenceMax = m_fenceMax[i];
        m_results[i] = solveMove(m_moves[i], *m_world.world, context, &scope);
        if (scope.escaped) return false;
    }
    return true;
}

void MoveQueue::buildIslands() {
    const std::size_t n = m_moves.size();
    m_fenceMin.resize(n);
    m_fenceMax.resize(n);
    float deepest = 0.0f;
    float widest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const PreparedMove& m = m_moves[i];
        // Everything the move gathers at its start, and room to be pushed out a little.
        const float room = reachOf(m) + kFenceMargin + 1.0e-2f;
        const glm::vec3 half(m.shape.radius + room, m.shape.halfHeight + room, m.shape.radius + room);
        m_fenceMin[i] = toBt(m.start - half);
        m_fenceMax[i] = toBt(m.start + half);
        widest = std::max(widest, 2.0f * half.x);
        deepest = std::max(deepest, 2.0f * half.z);
    }
    sortFences(kRowStep * std::ceil(deepest / kRowStep));
    joinOverlaps(widest);

    // Islands numbered by their first move in the queue; moves within each in queue order.
    m_islandOf.resize(n);
    m_islands.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const auto root = static_cast<std::size_t>(m_union->find(static_cast<int>(i)));
        if (root == i) {
            m_islandOf[i] = static_cast<int>(m_islands.size());
            m_islands.emplace_back();
        } else {
            m_islandOf[i] = m_islandOf[root];
        }
        ++m_islands[static_cast<std::size_t>(m_islandOf[i])].count;
    }
    int first = 0;
    for (Island& island : m_islands) {
        island.first = first;
        first += island.count;
        island.count = 0;  // counted again as moves are placed
    }
    m_order.resize(n);
    m_members.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Island& island = m_islands[static_cast<std::size_t>(m_islandOf[i])];
        const auto at = static_cast<std::size_t>(island.first + island.count++);
        m_order[at] = static_cast<int>(i);
        m_members[at] = {m_moves[i].body->object.get(), m_fenceMin[i], m_fenceMax[i]};
    }
    for (Island& island : m_islands) {
        const auto from = m_members.begin() + island.first;
        if (island.count > 1)
            std::sort(from, from + island.count,
                      [](const IslandMember& a, const IslandMember& b) { return a.fenceMin.x() < b.fenceMin.x(); });
        for (auto it = from; it != from + island.count; ++it)
            island.widest = std::max(island.widest, it->fenceMax.x() - it->fenceMin.x());
    }

    // Jobs of whole islands, each about a thread's share cut in kJobsPerThread.
    const std::size_t share = std::max<std::size_t>(8, n / (static_cast<std::size_t>(m_threads) * kJobsPerThread));
    m_jobs.clear();
    m_jobs.push_back(0);
    std::size_t inJob = 0;
    for (std::size_t k = 0; k < m_islands.size(); ++k) {
        inJob += static_cast<std::size_t>(m_islands[k].count);
        if (inJob >= share) {
            m_jobs.push_back(static_cast<int>(k) + 1);
            inJob = 0;
        }
    }
    if (m_jobs.back() != static_cast<int>(m_islands.size())) m_jobs.push_back(static_cast<int>(m_islands.size()));
}

void MoveQueue::sortFences(float rowDepth) {
    const std::size_t n = m_moves.size();
    const bool reuse = m_sorted.size() == n && rowDepth == m_rowDepth;
    m_rowDepth = rowDepth;
    const auto fence = [&](std::size_t i) {
        const btVector3& lo = m_fenceMin[i];
        const btVector3& hi = m_fenceMax[i];
        const double row = std::floor(static_cast<double>(lo.z()) / rowDepth);
        return Fence{static_cast<int>(std::clamp(row, -1.0e9, 1.0e9)), static_cast<int>(i), lo.x(), hi.x(),
                     lo.y(), hi.y(), lo.z(), hi.z()};
    };
    if (reuse) {
        // Characters move little in a step: last step's order needs only a few swaps. The
        // order sorted to is the same whatever the start, so only the time it takes varies.
        for (Fence& f : m_sorted) f = fence(static_cast<std::size_t>(f.move));
        std::size_t shifts = 0;
        for (std::size_t s = 1; s < n && shifts <= 8 * n; ++s) {
            const Fence f = m_sorted[s];
            std::size_t t = s;
            for (; t > 0 && f.before(m_sorted[t - 1]); --t) m_sorted[t] = m_sorted[t - 1];
            m_sorted[t] = f;
            shifts += s - t;
        }
        if (shifts <= 8 * n) return;
    }
    m_sorted.resize(n);
    for (std::size_t i = 0; i < n; ++i) m_sorted[i] = fence(i);
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Fence& a, const Fence& b) { return a.before(b); });
}

void MoveQueue::joinOverlaps(float widest) {
    // Rows are as deep as the deepest fence: a fence can only meet fences of its own row and
    // the next. Within a row, and in the next, fences come by minX.
    const std::size_t n = m_sorted.size();
    m_union->reset(n);
    const auto meet = [](const Fence& a, const Fence& b) {
        return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ && a.minY <= b.maxY &&
               b.minY <= a.maxY;
    };
    std::size_t rowStart = 0;
    while (rowStart < n) {
        const int row = m_sorted[rowStart].row;
        std::size_t rowEnd = rowStart;
        while (rowEnd < n && m_sorted[rowEnd].row == row) ++rowEnd;
        std::size_t nextEnd = rowEnd;
        if (rowEnd < n && m_sorted[rowEnd].row == row + 1)
            while (nextEnd < n && m_sorted[nextEnd].row == row + 1) ++nextEnd;
        std::size_t nextFrom = rowEnd;
        for (std::size_t s = rowStart; s < rowEnd; ++s) {
            const Fence& a = m_sorted[s];
            for (std::size_t t = s + 1; t < rowEnd && m_sorted[t].minX <= a.maxX; ++t)
                if (meet(a, m_sorted[t])) m_union->join(a.move, m_sorted[t].move);
            while (nextFrom < nextEnd && m_sorted[nextFrom].minX < a.minX - widest) ++nextFrom;
            for (std::size_t t = nextFrom; t < nextEnd && m_sorted[t].minX <= a.maxX; ++t)
                if (meet(a, m_sorted[t])) m_union->join(a.move, m_sorted[t].move);
        }
        rowStart = rowEnd;
    }
}

}  // namespace host::detail
