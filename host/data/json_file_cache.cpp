#include "host/data/json_file_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace host {

namespace {

// Threads besides the caller's: enough to keep ahead of a build, which takes longer than the
// parse; phones have four to eight cores, and the build goes on meanwhile on one of them.
int aheadThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u)) - 1; }

}  // namespace

// The reads ahead. The threads see only what is in here: a copy of the cache's files as they
// were when the reads started, and the files met since, under `mutex`.
struct JsonFileCache::Ahead {
    struct Item {
        Wanted wanted;
        Stamp stamp;
        bool started = false;
        bool done = false;
        bool fresh = false;  // the kept file is still the one on disk
        bool taken = false;  // handed to read(), and kept by it
        std::shared_ptr<const JsonFile> parsed;  // empty when the file cannot be looked at
    };

    Files kept;
    FollowUp followUp;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> items;  // a deque: items stay where they are as more are added
    std::map<std::string, Item*, std::less<>> byPath;
    std::deque<Item*> todo;  // in the order met, which is about the order the build wants them
    int busy = 0;
    bool stopping = false;  // nothing more is added
    std::vector<std::jthread> threads;  // last: joined before the rest goes

    // Under the lock.
    void add(std::vector<Wanted>&& wanted) {
        if (stopping) return;
        for (Wanted& w : wanted) {
            std::string path = w.first.string();
            if (byPath.count(path)) continue;
            Item& item = items.emplace_back();
            item.wanted = std::move(w);
            byPath.emplace(std::move(path), &item);
            todo.push_back(&item);
        }
    }

    // Without the lock: the item is this thread's alone until it is marked done.
    std::vector<Wanted> readItem(Item& item) const {
        const std::optional<Stamp> stamp = stampOf(item.wanted.first);
        if (!stamp) return {};  // left to read(), which says why
        item.stamp = *stamp;
        const std::string path = item.wanted.first.string();
        item.fresh = isFresh(kept, path, *stamp, item.wanted.second);
        item.parsed = item.fresh ? kept.find(path)->second.parsed
                                 : std::make_shared<const JsonFile>(readJsonFile(item.wanted.first, item.wanted.second));
        return followUp(*item.parsed);
    }

    // Under the lock, which it lets go of while it reads.
    void run(Item& item, std::unique_lock<std::mutex>& lock) {
        item.started = true;
        ++busy;
        lock.unlock();
        std::vector<Wanted> next = readItem(item);
        lock.lock();
        add(std::move(next));
        item.done = true;
        --busy;
        changed.notify_all();
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !todo.empty() || busy == 0; });
            if (todo.empty()) return;  // and nothing being read can add more
            Item& item = *todo.front();
            todo.pop_front();
            run(item, lock);
        }
    }

    /// The item for `path` once read, read here if no thread has started it; none when it was
    /// not asked for.
    Item* take(const std::string& path) {
        std::unique_lock lock(mutex);
        const auto found = byPath.find(path);
        if (found == byPath.end()) return nullptr;
        Item& item = *found->second;
        if (!item.started) {
            todo.erase(std::find(todo.begin(), todo.end(), &item));
            run(item, lock);
        }
        changed.wait(lock, [&] { return item.done; });
        return &item;
    }
};

JsonFileCache::JsonFileCache() = default;

JsonFileCache::~JsonFileCache() { settleAhead(); }

std::optional<JsonFileCache::Stamp> JsonFileCache::stampOf(const std::filesystem::path& file) {
    // One system call for the check: repeated loads look at every file they use.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return Stamp{std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec, std::int64_t{info.st_size}};
}

bool JsonFileCache::isFresh(const Files& files, const std::string& path, const Stamp& stamp, const std::string& shownAs) {
    const auto it = files.find(path);
    return it != files.end() && it->second.parsed && it->second.stamp.modifiedNs == stamp.modifiedNs &&
           it->second.stamp.size == stamp.size && it->second.shownAs == shownAs;
}

std::shared_ptr<const JsonFile> JsonFileCache::read(const std::filesystem::path& file, const std::string& shownAs) {
    std::string path = file.string();
    // A file read ahead is handed out once, and kept; asked for again, it is looked at again.
    if (m_ahead)
        if (Ahead::Item* item = m_ahead->take(path); item && !item->taken && item->parsed && item->wanted.second == shownAs) {
            if (!item->fresh) m_files[path] = {item->stamp, shownAs, item->parsed};
            item->taken = true;
            return item->parsed;
        }
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) {
        m_files.erase(path);
        return std::make_shared<const JsonFile>(readJsonFile(file, shownAs));
    }
    const bool fresh = isFresh(m_files, path, *stamp, shownAs);
    Kept& kept = m_files[path];
    if (!fresh) kept = {*stamp, shownAs, std::make_shared<const JsonFile>(readJsonFile(file, shownAs))};
    return kept.parsed;
}

void JsonFileCache::readAhead(std::vector<Wanted> files, FollowUp followUp) {
    settleAhead();
    if (files.empty()) return;
    m_ahead = std::make_unique<Ahead>();
    m_ahead->kept = m_files;
    m_ahead->followUp = std::move(followUp);
    m_ahead->add(std::move(files));
    try {
        for (int i = 0; i < aheadThreads(); ++i) m_ahead->threads.emplace_back([ahead = m_ahead.get()] { ahead->work(); });
    } catch (const std::system_error&) {
        // No thread to spare: read() reads each file when it is asked for, as it would anyway.
    }
}

void JsonFileCache::settleAhead() {
    if (!m_ahead) return;
    {
        // What is still waiting to be read is left to read(), when it is asked for.
        std::lock_guard lock(m_ahead->mutex);
        m_ahead->todo.clear();
        m_ahead->stopping = true;
    }
    m_ahead->changed.notify_all();
    m_ahead->threads.clear();  // joins
    for (const Ahead::Item& item : m_ahead->items)
        if (item.done && item.parsed && !item.fresh && !item.taken)
            m_files[item.wanted.first.string()] = {item.stamp, item.wanted.second, item.parsed};
    m_ahead.reset();
}

void JsonFileCache::clear() {
    settleAhead();
    m_files.clear();
}

}  // namespace host
