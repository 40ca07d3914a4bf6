/*
 * Turns a scene or template file into scene objects, a budgeted slice of work per step call.
 * Parsing collects the root entries, then each root becomes a whole object tree with its templates
 * merged in, and component fields are set last, once all trees exist, so a reference can reach an
 * object that comes later in the file. The first error is kept and ends the build, and the take
 * methods then give null. Merged entries are lists of pointers into the parsed files, which the
 * builder keeps alive through shared pointers.
 */
#include "host/data/scene_builder.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/data/content_path.h"
#include "host/data/json_file_cache.h"
#include "host/data/json_file.h"
#include "host/data/layers.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {
namespace {

// An object's own entry is at depth 0, so a chain of eight "use" steps passes and the ninth fails.
// This is what stops a template that uses itself.
constexpr int kMaxTemplateDepth = 8;
// Object levels below a root: far beyond any real scene, well short of the stack's end when a
// template lists itself among its own children.
constexpr int kMaxTreeDepth = 64;
// An object's own keys; the first seven are read by createTree in this order.
constexpr std::string_view kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                            "scale", "components", "children", "use"};
// The values index kObjectKeys, so both must change together. The last three keys there need no
// value here: expandEntry takes them out before createTree looks at the rest.
enum ObjectKey { kName, kTag, kLayer, kActive, kPosition, kRotation, kScale };

// Its place in kObjectKeys, or -1. The first letter tells apart the keys of one length.
int objectKeyIndex(std::string_view key) {
    // Sizes are compared first, which also keeps key[0] from being read on an empty key, as no
    // entry of the table is empty.
    for (std::size_t i = 0; i < std::size(kObjectKeys); ++i)
        if (key.size() == kObjectKeys[i].size() && key[0] == kObjectKeys[i][0] && key == kObjectKeys[i])
            return static_cast<int>(i);
    return -1;
}
// What ValueRef::json refers to when the value is absent, since it has to return a reference to
// something.
const nlohmann::json kNull;

// Gives the path relative to the content folder. When that fails or would start with "..", the
// file's own normalised path is shown instead.
std::string displayName(const Services& services, const std::filesystem::path& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, services.contentDir(), ec);
    return !ec && !rel.empty() && rel.native().rfind("..", 0) != 0 ? rel.generic_string()
                                                                   : file.lexically_normal().generic_string();
}

// Whether `file` lies in the content folder, by its path alone.
bool insideContent(const Services& services, const std::filesystem::path& file) {
    // Paths with different root names have no relative form and give an empty path, hence the
    // first test.
    const std::filesystem::path rel = file.lexically_normal().lexically_relative(services.contentDir().lexically_normal());
    return !rel.empty() && pathInside(services.contentDir(), rel.generic_string()).has_value();
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Counts the single-letter inserts, removals and swaps that turn `a` into `b`, ignoring ASCII
// case, with one row of the usual table: after round i, row[j] is the distance from the first i
// letters of `a` to the first j of `b`. "sped" to "speed" gives 1, for the one added letter.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the previous round's value here. It is saved before being
            // overwritten, because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Counts the letters both texts share at their ends, ignoring ASCII case.
std::size_t commonEnding(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && lower(a[a.size() - 1 - n]) == lower(b[b.size() - 1 - n])) ++n;
    return n;
}

// The field a designer most likely meant by an unknown key: a near spelling ("sped"), or
// one the key ends like ("oldPrefixBannerID" for "bannerID"), so a scene written against
// an older field name says what to write instead.
const Field* likelyMeant(const TypeInfo& type, std::string_view key) {
    const Field* best = nullptr;
    // One more than the largest distance let through, as the test below is strict. A key of 4
    // letters allows 1 change and one of 12 allows 3; on a tie the earlier field stays.
    std::size_t bestDistance = std::max<std::size_t>(1, key.size() / 4) + 1;
    for (const Field& f : type.fields())
        if (const std::size_t d = editDistance(key, f.name); d < bestDistance) {
            best = &f;
            bestDistance = d;
        }
    if (best) return best;
    // Reached when no spelling was near enough. "oldPrefixBannerID" has 17 letters, so at most 4
    // changes were allowed, yet "bannerID" is 9 away; the shared ending of 8 letters is more than
    // 4 and finds it.
    std::size_t bestEnding = 4;  // more than a shared "ID" or "Time"
    for (const Field& f : type.fields())
        if (const std::size_t n = commonEnding(key, f.name); n > bestEnding) {
            best = &f;
            bestEnding = n;
        }
    return best;
}

// Sets `key` in members kept in key order, as a later entry overrides an earlier one. An
// entry's own keys come in order, so most land at the end.
template <typename Members, typename Value>
void put(Members& members, std::string_view key, const Value& value) {
    // Keys are stored as views, so the text behind `key` must outlive `members`. With "a" and "c"
    // present, "d" is appended here, "b" is inserted before "c" below, and a second "c" just
    // replaces the value.
    if (members.empty() || members.back().first < key) {
        members.emplace_back(key, value);
        return;
    }
    auto it = std::lower_bound(members.begin(), members.end(), key,
                               [](const auto& member, std::string_view k) { return member.first < k; });
    if (it != members.end() && it->first == key) it->second = value;
    else members.emplace(it, key, value);
}

// A binary search, so it is right only for members kept in key order, as put leaves them. Gives
// end() when the key is absent.
template <typename Members>
auto findIn(Members& members, std::string_view key) {
    auto it = std::lower_bound(members.begin(), members.end(), key,
                               [](const auto& member, std::string_view k) { return member.first < k; });
    return it != members.end() && it->first == key ? it : members.end();
}

// The "use" texts of an object entry and of its children, at any depth: where the build
// looks for them.
void collectUses(const nlohmann::json& entry, std::vector<std::string_view>& out) {
    // Entries of the wrong kind are passed over without a word; the build reports them when it
    // gets there. The views collected point into the JSON strings, so the file has to outlive
    // `out`.
    if (!entry.is_object()) return;
    if (const auto use = entry.find("use"); use != entry.end() && use->is_string()) out.push_back(use->get_ref<const std::string&>());
    if (const auto children = entry.find("children"); children != entry.end() && children->is_array())
        for (const nlohmann::json& child : *children) collectUses(child, out);
}

// The template files `uses` name, as the build reads them; a use that is refused is left for
// the build to report where it is.
std::vector<JsonFileCache::Wanted> templateFiles(const std::filesystem::path& content, std::vector<std::string_view>& uses) {
    // Most entries use a template another one used already: paths are worked out once.
    std::sort(uses.begin(), uses.end());
    uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    std::vector<JsonFileCache::Wanted> files;
    for (const std::string_view use : uses) {
        if (!pathInside(content, use)) continue;
        // The same normal form as loadTemplate makes, so both ask the cache for a template by the
        // same path and name.
        std::string path = std::filesystem::path(use).lexically_normal().generic_string();
        // std::move by itself moves nothing: content / path is worked out from the full text
        // before the new element takes the string over.
        files.emplace_back(content / path, std::move(path));
    }
    return files;
}

class BuildContext final : public FieldContext {
public:
    BuildContext(SceneObject& self, Scene* target, Services& services) : m_self(self), m_target(target), m_services(services) {}

    // An empty path or "." is the object itself, a leading "/" starts at the scene's roots, and
    // the rest is relative to the object.
    SceneObject* findObject(std::string_view path) const override {
        if (path.empty() || path == ".") return &m_self;
        if (path.front() == '/') return findAbsolute(path.substr(1));
        // Relative; ".." above a root object reaches the scene's other roots.
        SceneObject* at = &m_self;
        while (path.substr(0, 2) == "..") {
            // Drops "../", or just ".." when the path ends there, since removing more than is left
            // is not allowed. "../../X" becomes "../X" and then "X" while `at` climbs two parents.
            path.remove_prefix(std::min<std::size_t>(path.size(), 3));
            if (!at->parent()) return findAbsolute(path);
            at = at->parent();
        }
        return at->findPath(path);
    }

    int layerNamed(std::string_view name) const override { return m_services.layers().find(name); }

    const std::filesystem::path& contentDir() const override { return m_services.contentDir(); }

private:
    // From the target scene's roots, then the objects kept across loads.
    SceneObject* findAbsolute(std::string_view rest) const {
        // An object in the target scene wins over a kept one with the same path.
        if (m_target)
            if (SceneObject* o = m_target->findPath(rest)) return o;
        return m_services.scenes().keptObjects().findPath(rest);
    }

    SceneObject& m_self;
    Scene* m_target;
    Services& m_services;
};

}  // namespace

SceneBuilder::SceneBuilder(Services& services, std::string sceneName, std::filesystem::path file)
    : m_services(services), m_file(std::move(file)), m_scene(std::make_unique<Scene>(services, std::move(sceneName))) {
    // Absolute references resolve in the scene being filled. Roots are adopted one by one, but
    // fields are read after the last of them, so the lookup sees the full set.
    m_target = m_scene.get();
}

// Keeps a plain pointer to `target`, which therefore has to outlive the build. The finished tree
// is not added to it here: the caller gets the root from takeObject.
SceneBuilder::SceneBuilder(Services& services, const std::filesystem::path& templateFile, Scene& target)
    : m_services(services), m_file(templateFile), m_target(&target), m_isTemplate(true) {}

SceneBuilder::~SceneBuilder() = default;

// A later failure doesn't replace the first message. Moving to Done also keeps the Fields stage
// from running, which matters because m_pending may point at components of a tree that was dropped
// halfway.
void SceneBuilder::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
    m_stage = Stage::Done;
}

// With where "a.json:3:5", label "/Door" and what "tag: bad" the message reads "a.json:3:5: /Door:
// tag: bad".
void SceneBuilder::failAt(const std::string& where, const std::string& label, const std::string& what) {
    fail(where + ": " + (label.empty() ? "" : label + ": ") + what);
}

// Call it right after the getter that refused the value, as it takes the newest recorded error.
// Should none be recorded, the file's name and a general text stand in.
void SceneBuilder::failWithLast(const std::string& label, const std::string& field) {
    const JsonError e = m_jsonErrors.empty() ? JsonError{m_shownAs, {}, "a bad value"} : m_jsonErrors.back();
    failAt(e.where, label, field + ": " + e.what);
}

const nlohmann::json& SceneBuilder::ValueRef::json() const { return value ? *value : kNull; }

// Can be chained without checks: a member of an absent value is absent too. The result carries the
// same file along, so an error in a template's value points into the template.
SceneBuilder::ValueRef SceneBuilder::ValueRef::operator[](std::string_view key) const {
    if (!value || !value->is_object()) return {};
    const auto it = value->find(key);
    return it == value->end() ? ValueRef{} : ValueRef{file, &*it};
}

// `ref` must exist, as its file is dereferenced. Only json() copes with an absent value.
JsonView SceneBuilder::view(const ValueRef& ref) { return JsonView(*ref.file, ref.json(), m_jsonErrors); }

// An entry named "Door" under "/Level" gives "/Level/Door". An entry that is no object has no
// "name" member and so falls through to its JSON pointer.
std::string SceneBuilder::entryLabel(const ValueRef& entry, const SceneObject* parent) {
    const nlohmann::json& ownName = entry["name"].json();
    return ownName.is_string() ? (parent ? parent->path() : "") + "/" + ownName.get_ref<const std::string&>()
                               : view(entry).pointer();
}

bool SceneBuilder::parse() {
    m_shownAs = displayName(m_services, m_file);
    const std::string& name = m_shownAs;
    // Tested before the read, so the content of a refused template is not loaded.
    if (m_isTemplate && !insideContent(m_services, m_file)) {
        fail(name + ": the template is outside the content folder; refused");
        return false;
    }
    m_document = m_services.jsonFiles().read(m_file, name);
    if (!m_document->value) {
        fail(m_document->error);
        return false;
    }
    const JsonView root(*m_document, m_jsonErrors);
    if (m_isTemplate) {
        if (!root.isObject()) {
            fail(root.where() + ": a template is one object");
            return false;
        }
        // A template goes through the same stages as a scene, as a list with a single root.
        m_roots = {ValueRef{m_document.get(), &root.json()}};
    } else {
        const JsonView objects = root["objects"];
        if (!objects.isList()) {
            fail((objects.exists() ? objects.where() : root.where()) + ": a scene file needs an \"objects\" list");
            return false;
        }
        m_roots.reserve(objects.json().size());
        // The addresses of the list's items stay good because the document is const and m_document
        // holds on to it.
        for (const nlohmann::json& item : objects.json()) m_roots.push_back({m_document.get(), &item});
        readTemplatesAhead();
    }
    return true;
}

void SceneBuilder::readTemplatesAhead() {
    // The templates the roots use, then those they use, read on the file cache's threads while
    // the objects are made here; loadTemplate takes them from the cache as it comes to them.
    std::vector<std::string_view> uses;
    for (const ValueRef& root : m_roots) collectUses(root.json(), uses);
    m_services.jsonFiles().readAhead(templateFiles(m_services.contentDir(), uses),
                                     [content = m_services.contentDir()](const JsonFile& file) {
                                         // This runs for a file the cache has read, maybe on
                                         // another thread, so it works on its own copy of the
                                         // content path and touches no builder state. The views in
                                         // `more` are turned into owned strings before it returns.
                                         std::vector<std::string_view> more;
                                         if (file.value) collectUses(*file.value, more);
                                         return templateFiles(content, more);
                                     });
}

// Parsing costs 1, a root with its whole subtree 1 and a component's fields 1, while passing to
// the next stage is free but needs some budget left. Two roots with three components in all cost
// 6: step(6) does the work yet returns false, and step(7) also reaches Done and returns true.
bool SceneBuilder::step(std::size_t budget) {
    // Nothing reading scene data throws, but a field reader written elsewhere might: a
    // failed load is what it gets, not an exception in the frame loop.
    try {
        while (budget > 0 && m_stage != Stage::Done) {
            switch (m_stage) {
                case Stage::Parse:
                    if (parse()) m_stage = Stage::Objects;
                    --budget;
                    break;
                case Stage::Objects: {
                    if (m_nextRoot >= m_roots.size()) {
                        m_stage = Stage::Fields;
                        break;
                    }
                    auto root = createTree(m_roots[m_nextRoot++], nullptr);
                    // createTree has already called fail, so the stage is Done and the loop ends.
                    if (!root) break;  // failed
                    if (m_isTemplate) {
                        m_object = std::move(root);
                    } else {
                        m_scene->adopt(std::move(root));
                    }
                    --budget;
                    break;
                }
                case Stage::Fields:
                    if (m_nextPending >= m_pending.size()) {
                        m_stage = Stage::Done;
                        break;
                    }
                    // A failed component is not stepped past, which does no harm because the stage
                    // is then Done.
                    if (setFields(m_pending[m_nextPending])) ++m_nextPending;
                    --budget;
                    break;
                case Stage::Done: break;
            }
        }
    } catch (const std::exception& e) {
        fail(m_shownAs + ": could not be built: " + e.what());
    }
    return m_stage == Stage::Done;
}

float SceneBuilder::progress() const {
    switch (m_stage) {
        case Stage::Parse: return 0.0f;
        case Stage::Objects:
            return 0.1f + 0.5f * (m_roots.empty() ? 1.0f : float(m_nextRoot) / float(m_roots.size()));
        case Stage::Fields:
            return 0.6f + 0.4f * (m_pending.empty() ? 1.0f : float(m_nextPending) / float(m_pending.size()));
        case Stage::Done: return 1.0f;
    }
    return 1.0f;
}

// Looks in two maps: m_uses by the text as written, which spares repeated uses the path check, and
// m_templates by normal path, so "a/x.json" and "a/./x.json" share one file. Null means the
// failure is already recorded.
const JsonFile* SceneBuilder::loadTemplate(const ValueRef& use, const ValueRef& entry, const SceneObject* parent) {
    if (!use.json().is_string()) {
        (void)view(use).text();  // records why
        failWithLast(entryLabel(entry, parent), "use");
        return nullptr;
    }
    const std::string& written = use.json().get_ref<const std::string&>();
    auto known = m_uses.find(written);
    if (known == m_uses.end()) {
        std::string why;
        if (!pathInside(m_services.contentDir(), written, &why)) {
            failAt(view(use).where(), entryLabel(entry, parent), "use: \"" + written + "\" is refused: " + why);
            return nullptr;
        }
        // pathInside has refused every path that climbs out, so the normal form stays inside.
        const std::string path = std::filesystem::path(written).lexically_normal().generic_string();
        auto it = m_templates.find(path);
        if (it == m_templates.end())
            it = m_templates.emplace(path, m_services.jsonFiles().read(m_services.contentDir() / path, path)).first;
        // The address of a std::map entry stays the same when others are added, so m_uses can
        // point into m_templates.
        known = m_uses.emplace(written, &*it).first;
    }
    const auto& [path, kept] = *known->second;
    const JsonFile& file = *kept;
    if (!file.value) {
        failAt(view(use).where(), entryLabel(entry, parent), "use: " + file.error);
        return nullptr;
    }
    if (!file.value->is_object()) {
        failAt(view(use).where(), entryLabel(entry, parent), "use: template " + path + " is not one object");
        return nullptr;
    }
    return &file;
}

bool SceneBuilder::expand(const ValueRef& entry, const SceneObject* parent, MergedObject& out, int depth) {
    // A template's entry merges the same way every time, unless its templates would now nest
    // too deep: that case goes the long way, to fail as it would have.
    const bool fromTemplate = entry.file != m_document.get();
    // The key is the entry's address in its file, which is fixed while the builder holds that
    // file. An entry kept with 3 levels is reused at depth 5, as 5 + 3 is 8, but at depth 6 it is
    // merged again and fails at the nested use.
    if (fromTemplate)
        if (const auto kept = m_mergedEntries.find(entry.value);
            kept != m_mergedEntries.end() && depth + kept->second.templateLevels <= kMaxTemplateDepth) {
            // A copy, because the caller adds its own entry's values and addComponents later moves
            // the fields out.
            out = kept->second;
            return true;
        }
    if (!expandEntry(entry, parent, out, depth)) return false;
    if (fromTemplate) {
        // Made empty on the scratch memory and then assigned. Copy-constructing the lists would
        // put them on the default memory resource instead.
        auto kept = m_mergedEntries.try_emplace(entry.value, Scratch(&m_scratch)).first;
        kept->second = out;
    }
    return true;
}

// Merges the template first and the entry's own members over it. Take a template "Door" component
// with "open" and "speed" 2: an entry's "Door" with "speed" 5 leaves one component, with the
// template's "open" and "speed" 5.
bool SceneBuilder::expandEntry(const ValueRef& entry, const SceneObject* parent, MergedObject& out, int depth) {
    // Until the templates are merged the name may be unknown: the entry's own name, or
    // where it is in its file, stands for it (entryLabel, on failures only).
    if (!entry.json().is_object()) {
        failAt(view(entry).where(), entryLabel(entry, parent),
               "an object entry must be a JSON object, got " + jsonForMessage(entry.json()));
        return false;
    }
    if (const ValueRef use = entry["use"]; use.exists()) {
        if (depth >= kMaxTemplateDepth) {
            failAt(view(use).where(), entryLabel(entry, parent),
                   "use: templates nest too deep at " + jsonForMessage(use.json()));
            return false;
        }
        const JsonFile* base = loadTemplate(use, entry, parent);
        // Has to come before this entry adds anything: expand keeps a copy of `out` for the
        // template, which must hold the template's own content alone.
        if (!base || !expand(ValueRef{base, &*base->value}, parent, out, depth + 1)) return false;
        // Counts upwards on the way back: a template that uses one other returns with 1, and the
        // entry using it ends with 2.
        ++out.templateLevels;
    }
    // Everything in `out` so far came from this entry's templates.
    const std::size_t templateComponents = out.components.size();
    for (auto member = entry.value->begin(); member != entry.value->end(); ++member) {
        const std::string_view key = member.key();  // compared by length first
        const ValueRef value{entry.file, &*member};
        if (key == "use") continue;
        if (key == "children" || key == "components") {
            if (!member->is_array()) {
                (void)view(value).expectList();  // records why
                failWithLast(entryLabel(entry, parent), std::string(key));
                return false;
            }
        }
        if (key == "children") {
            // The template's children come first and the entry's own follow. Children are not
            // matched by name, so one with the same name is added as another object.
            out.children.reserve(out.children.size() + member->size());
            for (const nlohmann::json& child : *member) out.children.push_back({entry.file, &child});
        } else if (key == "components") {
            for (const nlohmann::json& c : *member) {
                const ValueRef component{entry.file, &c};
                const nlohmann::json& type = component["type"].json();
                const std::string_view typeName = type.is_string() ? std::string_view(type.get_ref<const std::string&>()) : "";
                // Only a template's component is overridden; an entry may hold two of one type.
                const auto templateEnd = out.components.begin() + static_cast<std::ptrdiff_t>(templateComponents);
                // The range is worked out anew for each component, as adding one may move the
                // list. A component without a type name matches nothing and gets a place of its
                // own, where addComponents reports it with the object's path.
                auto same = std::find_if(out.components.begin(), templateEnd,
                                         [&](const MergedComponent& t) { return !typeName.empty() && t.typeName == typeName; });
                if (same == templateEnd) {
                    out.components.emplace_back(component, typeName);
                    // Adding may have moved the list, so the iterator is taken again.
                    same = out.components.end() - 1;
                }
                // Kept in the list without fields, so that addComponents can refuse it.
                if (!c.is_object()) continue;
                same->fields.reserve(same->fields.size() + c.size());
                for (auto field = c.begin(); field != c.end(); ++field)
                    if (std::string_view(field.key()) != "type") put(same->fields, field.key(), ValueRef{entry.file, &*field});
            }
        } else {
            // The entry's value replaces the template's as a whole; a position, say, is not merged
            // number by number.
            put(out.keys, key, value);
        }
    }
    return true;
}

// Builds one object and, by recursion, its subtree. Null means fail has been called, and the
// half-built part goes with its unique_ptr. Components are queued in m_pending on the way down, so
// an object's fields are set before those of its children.
std::unique_ptr<SceneObject> SceneBuilder::createTree(const ValueRef& entry, SceneObject* parent) {
    // A root comes in with 0, so 64 levels, the root included, pass and the next one is refused.
    if (m_treeDepth >= kMaxTreeDepth) {
        failAt(view(entry).where(), entryLabel(entry, parent),
               "objects nest more than " + std::to_string(kMaxTreeDepth) + " levels deep: does a template use itself?");
        return nullptr;
    }
    ++m_treeDepth;
    // Lowers the count on each way out, the early returns and exceptions included.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_treeDepth};
    MergedObject merged{Scratch(&m_scratch)};
    if (!expand(entry, parent, merged, 0)) return nullptr;
    // The object's own keys in one pass; the first unknown one is reported once the path is known.
    ValueRef own[std::size(kObjectKeys)];
    // Merged keys are in key order, so "first" means first by spelling and not by place in the
    // file.
    const std::pair<std::string_view, ValueRef>* unknown = nullptr;
    for (const auto& member : merged.keys) {
        const int known = objectKeyIndex(member.first);
        if (known >= 0) own[known] = member.second;
        else if (!unknown) unknown = &member;
    }
    const auto key = [&](ObjectKey k) { return own[k]; };

    std::string name = "Object";
    // The getter is called for the error it records, which is then read back; the comma expression
    // ends in null, so a refusal fits in one return. The checks below follow the same pattern.
    if (const ValueRef n = key(kName); n.exists()) {
        // No object path without a name: the error names the value by its JSON pointer.
        if (!n.json().is_string()) return (void)view(n).text(), fail(m_jsonErrors.back().line()), nullptr;
        name = n.json().get_ref<const std::string&>();
    }
    // Goes through `parent` because it is needed before the object exists, and is a lambda so that
    // the text is built for failures alone.
    const auto path = [&] { return (parent ? parent->path() : "") + "/" + name; };

    if (unknown) return failAt(view(unknown->second).whereKey(), path(), "unknown key \"" + std::string(unknown->first) + "\""), nullptr;

    auto obj = std::make_unique<SceneObject>(m_services, name);
    // Set before the object is among its parent's children, which happens once its subtree is
    // done. Without it the paths in errors and ".." in references could not climb.
    obj->m_parent = parent;
    if (const ValueRef t = key(kTag); t.exists()) {
        if (!t.json().is_string()) return (void)view(t).text(), failWithLast(path(), "tag"), nullptr;
        obj->setTag(t.json().get_ref<const std::string&>());
    }
    if (const ValueRef l = key(kLayer); l.exists()) {
        // Stays -1 for an unknown name, a number outside 0 to 31, a fraction such as 3.0 and other
        // kinds of value, so one test reports them all.
        int layer = -1;
        if (l.json().is_string()) {
            layer = m_services.layers().find(l.json().get_ref<const std::string&>());
        } else if (l.json().is_number_integer()) {
            // Unsigned values past the signed range come out negative and are refused.
            const auto n = l.json().get<std::int64_t>();
            if (n >= 0 && n < LayerTable::kCount) layer = static_cast<int>(n);
        }
        if (layer < 0)
            return failAt(view(l).where(), path(), "layer: no layer " + jsonForMessage(l.json()) + " in config/layers.json"),
                   nullptr;
        obj->setLayer(layer);
    }
    if (const ValueRef a = key(kActive); a.exists()) {
        if (!a.json().is_boolean()) return (void)view(a).boolean(), failWithLast(path(), "active"), nullptr;
        obj->m_activeSelf = a.json().get<bool>();
    }
    BuildContext ctx(*obj, m_target, m_services);
    // `v` serves both position and scale: each is used right after a read that succeeded. A key
    // that is absent leaves the transform as the object was made.
    glm::vec3 v{0.0f};
    glm::quat q{1, 0, 0, 0};
    if (const ValueRef p = key(kPosition); p.exists()) {
        if (auto e = FieldCodec<glm::vec3>::read(p.json(), v, ctx)) return failAt(view(p).where(), path(), "position: " + *e), nullptr;
        obj->transform().setLocalPosition(v);
    }
    if (const ValueRef r = key(kRotation); r.exists()) {
        if (auto e = FieldCodec<glm::quat>::read(r.json(), q, ctx)) return failAt(view(r).where(), path(), "rotation: " + *e), nullptr;
        obj->transform().setLocalRotation(q);
    }
    if (const ValueRef s = key(kScale); s.exists()) {
        if (auto e = FieldCodec<glm::vec3>::read(s.json(), v, ctx)) return failAt(view(s).where(), path(), "scale: " + *e), nullptr;
        obj->transform().setLocalScale(v);
    }
    if (!addComponents(*obj, merged)) return nullptr;

    obj->m_children.reserve(merged.children.size());
    for (const ValueRef& childEntry : merged.children) {
        // The child keeps a plain pointer to this object. It stays right when the unique_ptr is
        // moved on, since the object itself does not move.
        auto child = createTree(childEntry, obj.get());
        if (!child) return nullptr;
        obj->m_children.push_back(std::move(child));
    }
    return obj;
}

// Creates the components but sets just their enabled flag; the other fields wait in m_pending for
// the Fields stage. Uses up `merged`, whose field lists are moved out.
bool SceneBuilder::addComponents(SceneObject& obj, MergedObject& merged) {
    const auto path = [&] { return obj.path(); };
    for (MergedComponent& c : merged.components) {
        if (!c.entry.json().is_object()) {
            failAt(view(c.entry).where(), path(), "a component must be a JSON object, got " + jsonForMessage(c.entry.json()));
            return false;
        }
        if (c.typeName.empty()) {
            const JsonView type = view(c.entry)["type"];
            failAt(type.where(), path(),
                   type.exists() ? "component type: expected a text, got " + jsonForMessage(type.json())
                                 : "a component needs a \"type\"");
            return false;
        }
        const TypeInfo* info = m_services.types().find(c.typeName);
        if (!info) {
            failAt(view(c.entry)["type"].where(), path(), "unknown component type \"" + std::string(c.typeName) + "\"");
            return false;
        }
        Component* component = obj.addComponent(*info);
        // Handled here and taken out of the list, because setFields looks up what is left among
        // the type's own fields. Erasing comes last, as it ends the use of `en`.
        if (auto en = findIn(c.fields, "enabled"); en != c.fields.end()) {
            if (!en->second.json().is_boolean()) {
                (void)view(en->second).boolean();  // records why
                failWithLast(path(), std::string(c.typeName) + ".enabled");
                return false;
            }
            component->m_enabled = en->second.json().get<bool>();
            c.fields.erase(en);
        }
        m_pending.push_back({component, std::move(c.fields)});
    }
    return true;
}

// Sets one component's fields in key order, not in the order written, and stops at the first that
// fails. Relative references start at the object that holds the component.
bool SceneBuilder::setFields(const PendingFields& pending) {
    Component& c = *pending.component;
    BuildContext ctx(c.object(), m_target, m_services);
    for (const auto& [key, value] : pending.fields) {
        // The labels are only built for a failure.
        const auto field = [&, key = key] { return c.type().name() + "." + std::string(key) + ": "; };
        const Field* info = c.type().findField(key);
        if (!info) {
            const Field* meant = likelyMeant(c.type(), key);
            failAt(view(value).whereKey(), c.object().path(),
                   field() + "unknown field" + (meant ? "; did you mean \"" + meant->name + "\"?" : ""));
            return false;
        }
        FieldError e;
        // Caught here as well as in step, because here the message can still name the object, the
        // field and its place in the file.
        try {
            e = info->read(c, value.json(), ctx);
        } catch (const std::exception& ex) {
            e = std::string("could not be read: ") + ex.what();
        }
        if (e) {
            failAt(view(value).where(), c.object().path(), field() + *e);
            return false;
        }
    }
    return true;
}

// The scene moves out, so a second call gives null, as does a call on a template builder.
std::unique_ptr<Scene> SceneBuilder::takeScene() {
    return m_stage == Stage::Done && !failed() ? std::move(m_scene) : nullptr;
}

// Hands over a root that no scene owns yet. On a scene builder it gives null.
std::unique_ptr<SceneObject> SceneBuilder::takeObject() {
    return m_stage == Stage::Done && !failed() ? std::move(m_object) : nullptr;
}

}  // namespace host
