// SPDX-License-Identifier: MIT
#include "engine/template.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/core_internal.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

// Nesting limits: a template deeper than this is refused instead of exhausting the stack.
constexpr int kMaxDepth = 128;
// Counts the documents open at once, the outermost included. The stack of open documents starts
// with one entry and a push is refused at 16, so at most 15 templates can be nested below the
// outermost.
constexpr int kMaxEmbedding = 16;

// Depth-first search with backtracking below `from`, whose own name is not part of the path.
// Sibling names may repeat: with two children "A" of which just the second holds "B", the path A/B
// fails in the first and is then found in the second. `segs` must not be empty, since segs[i] is
// read without a check.
const TemplateNode* findIn(const TemplateNode& from, const std::vector<std::string_view>& segs, std::size_t i) {
    for (auto& ch : from.children) {
        if (ch.name != segs[i]) continue;
        if (i + 1 == segs.size()) return &ch;
        if (auto* hit = findIn(ch, segs, i + 1)) return hit;
    }
    return nullptr;
}

bool isNumberArray(const TemplateJson& j, std::size_t minSize, std::size_t maxSize) {
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize) return false;
    return std::all_of(j.begin(), j.end(), [](const TemplateJson& e) { return detail::numberFits<float>(e); });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes `out` only on success, so a caller's colour is untouched by a bad text. Alpha starts at 1
// and stays there for the seven-character form.
bool parseHexColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float parts[4] = {1, 1, 1, 1};
    // Each pass reads the digit pair at i + 1 and i + 2, skipping the '#'. For "#FF8000" i runs 0,
    // 2, 4 and gives 255/255, 128/255 and 0/255; nine characters add i = 6, which fills alpha.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Builds the paths shown in error messages, which begin with the root's own name. Reference paths
// inside a template are relative to the document root instead and leave that name out.
std::string childPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// ---- value codecs ----

namespace detail {

// Keeps quoted values short in error messages: text over 40 characters is cut to 37 plus three
// dots, so the result is at most 40 long.
std::string describeJson(const TemplateJson& j) {
    std::string text = j.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Accepts null as "no reference" and records nothing for it. A path is merely collected here,
// because its target may stand later in the document; Parser::document looks it up once the whole
// tree is read.
std::string checkReference(const TemplateJson& j, std::vector<std::string>& paths) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected an object path or null, got " + describeJson(j);
    paths.push_back(j.get<std::string>());
    return {};
}

}  // namespace detail

// As in the other check functions, an empty result means the value is accepted and any other text
// is the error. The matching read indexes the array without testing it, so it depends on the shape
// accepted here.
std::string TemplateValue<Vec2>::check(const TemplateJson& j, std::vector<std::string>&) {
    return isNumberArray(j, 2, 2) ? std::string() : "expected [x, y], got " + detail::describeJson(j);
}
Vec2 TemplateValue<Vec2>::read(const TemplateJson& j, BuildContext&) { return {j[0].get<float>(), j[1].get<float>()}; }

std::string TemplateValue<Vec3>::check(const TemplateJson& j, std::vector<std::string>&) {
    return isNumberArray(j, 2, 3) ? std::string() : "expected [x, y] or [x, y, z], got " + detail::describeJson(j);
}
// Two numbers are enough for 2D use; the missing z becomes 0, so [3, 4] reads as (3, 4, 0).
Vec3 TemplateValue<Vec3>::read(const TemplateJson& j, BuildContext&) {
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
}

std::string TemplateValue<Color>::check(const TemplateJson& j, std::vector<std::string>&) {
    Color c;
    if (j.is_string() && parseHexColor(j.get<std::string>(), c)) return {};
    if (isNumberArray(j, 3, 4)) return {};
    return "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + detail::describeJson(j);
}
Color TemplateValue<Color>::read(const TemplateJson& j, BuildContext&) {
    Color c;
    if (j.is_string()) {
        // The result can be ignored for text that passed check, which ran the same parser on it.
        parseHexColor(j.get<std::string>(), c);
        return c;
    }
    return Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

std::string TemplateValue<Rect>::check(const TemplateJson& j, std::vector<std::string>&) {
    return isNumberArray(j, 4, 4) ? std::string() : "expected [x, y, width, height], got " + detail::describeJson(j);
}
Rect TemplateValue<Rect>::read(const TemplateJson& j, BuildContext&) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// ---- registry ----

ComponentType& ComponentType::extends(std::string base) {
    m_base = std::move(base);
    return *this;
}

ComponentType& ComponentType::needs(std::string other) {
    m_requires.push_back(std::move(other));
    return *this;
}

ComponentType& ComponentType::afterBuild(std::function<void(Component&)> hook) {
    m_afterBuild = std::move(hook);
    return *this;
}

// A property declared twice under one name replaces the earlier one in its place, so names stay
// unique within a type and the declaration order is kept.
void ComponentType::addProperty(PropertySpec p) {
    for (auto& existing : m_properties)
        if (existing.name == p.name) {
            existing = std::move(p);
            return;
        }
    m_properties.push_back(std::move(p));
}

// Searches this type first and then its bases, so a redefined property hides the inherited one.
// Bases are stored by name and looked up on each call; an unregistered base simply ends the
// search.
const PropertySpec* ComponentType::property(std::string_view name) const {
    // Base names could form a cycle, such as A extending B and B extending A. The cap of 32 types
    // makes the walk end anyway.
    int guard = 0;
    for (const ComponentType* t = this; t && guard < 32; ++guard) {
        for (auto& p : t->m_properties)
            if (p.name == name) return &p;
        t = t->m_base.empty() ? nullptr : m_registry.find(t->m_base);
    }
    return nullptr;
}

// Lists the properties from the root base down to this type. Base [a, b] and derived [b, c] give
// [a, b, c], where b is the derived definition standing in the base's position. Capture uses this
// order, so on cloning inherited properties are applied before those a subclass adds.
std::vector<const PropertySpec*> ComponentType::allProperties() const {
    std::vector<const ComponentType*> chain;
    for (const ComponentType* t = this; t && chain.size() < 32;) {
        chain.push_back(t);
        t = t->m_base.empty() ? nullptr : m_registry.find(t->m_base);
    }
    std::vector<const PropertySpec*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& p : (*it)->m_properties) {
            // A subclass may redefine a base property: keep the most derived one.
            auto same = std::find_if(out.begin(), out.end(), [&](const PropertySpec* q) { return q->name == p.name; });
            if (same != out.end())
                *same = &p;
            else
                out.push_back(&p);
        }
    return out;
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

// Returns the one ComponentType for a name, creating it or resetting it to blank. The object is
// held through a unique_ptr, so its address does not change when the map grows, which
// TemplateComponent::type relies on.
ComponentType& ComponentRegistry::slot(std::string name, const std::type_info& type) {
    auto it = m_types.find(name);
    if (it == m_types.end()) {
        auto owned = std::unique_ptr<ComponentType>(new ComponentType(*this, name, std::type_index(type)));
        it = m_types.emplace(name, std::move(owned)).first;
    } else {
        // Re-registration replaces the definition; the slot stays where templates point.
        ComponentType& t = *it->second;
        // The name may now stand for another C++ type. Without this the old type would still lead
        // to this slot when a live component is looked up by type.
        m_byType.erase(t.m_type);
        t.m_type = std::type_index(type);
        t.m_factory = nullptr;
        t.m_base.clear();
        t.m_requires.clear();
        t.m_properties.clear();
        t.m_afterBuild = nullptr;
    }
    // If one C++ type is registered under several names, the latest registration decides which
    // name a lookup by type returns.
    m_byType[std::type_index(type)] = it->second.get();
    return *it->second;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(const std::type_info& type) const {
    auto it = m_byType.find(std::type_index(type));
    return it == m_byType.end() ? nullptr : it->second;
}

// ---- template nodes ----

const TemplateNode* TemplateNode::find(std::string_view path) const {
    // Both spellings mean this node itself, which lets a component refer to its own document root,
    // a node that has no path of its own.
    if (path.empty() || path == ".") return this;
    auto segs = detail::splitPath(path);
    if (segs.empty()) return this;
    return findIn(*this, segs, 0);
}

// Gives the capture and build code in this file access to the members of ObjectTemplate. The const
// overloads serve building, which must leave a template unchanged so that it can be instantiated
// again.
struct TemplateAccess {
    static TemplateNode& root(ObjectTemplate& t) { return t.m_root; }
    static std::string& source(ObjectTemplate& t) { return t.m_source; }
    static std::vector<Ref<Object>>& externals(ObjectTemplate& t) { return t.m_externals; }
    static std::vector<std::shared_ptr<void>>& assets(ObjectTemplate& t) { return t.m_assets; }
    static const std::vector<Ref<Object>>& externals(const ObjectTemplate& t) { return t.m_externals; }
    static const std::vector<std::shared_ptr<void>>& assets(const ObjectTemplate& t) { return t.m_assets; }
};

// ---- parsing ----

namespace {

// A reference whose target is still to be checked. `where` is composed when the reference is
// found, because the later check no longer knows which component and property it came from.
struct PendingPath {
    std::string path;
    std::string where;  // "object 'A/B': component 'X': property 'p'"
};

// Turns JSON into TemplateNode trees, checking names, types and values on the way. Errors leave as
// exceptions from any depth, and ObjectTemplate::parse and load turn them into Error results.
// `m_loading` is shared with the caller and holds the paths of the documents now being read.
class Parser {
public:
    Parser(const ComponentRegistry& registry, std::vector<std::string>& loading)
        : m_registry(registry), m_loading(loading) {}

    // Parses a whole document into `out`, checking its object paths.
    void document(const TemplateJson& doc, const std::string& source, TemplateNode& out) {
        // Each document has its own list, so paths written in an embedded template are resolved
        // against that template's root and not against the tree around it.
        std::vector<PendingPath> paths;
        // The whole tree has to be read before the loop below, or a reference to an object further
        // down in the document would be refused.
        node(doc, source, out, "", 0, paths);
        // Marks where path references start. BuildContext::Impl::flatten opens a new scope at each
        // such node, so lookups while building use the same root as the check below.
        out.documentRoot = true;
        for (auto& p : paths)
            if (!out.find(p.path)) fail(source, p.where + ": no object at path '" + p.path + "'");
    }

private:
    [[noreturn]] static void fail(const std::string& source, const std::string& what) {
        throw TemplateError(source + ": " + what);
    }

    // Reads one object and recurses into its children. The root is at depth 0 and depth 128 is
    // still accepted, so one document may hold 129 levels. An embedded document starts again at 0
    // and is bounded by kMaxEmbedding as well.
    void node(const TemplateJson& j, const std::string& source, TemplateNode& out, const std::string& parentPath,
              int depth, std::vector<PendingPath>& paths) {
        if (depth > kMaxDepth) fail(source, "objects nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object())
            fail(source, "object under '" + parentPath + "': expected a JSON object, got " + detail::describeJson(j));
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) fail(source, "object under '" + parentPath + "': \"name\" must be a text");
            out.name = it->get<std::string>();
        }
        const std::string path = childPath(parentPath, out.name);
        const std::string where = "object '" + path + "'";

        if (auto it = j.find("template"); it != j.end()) {
            embed(j, *it, source, out, where);
            // Overrides of the embedded root follow below.
        }
        // check needs somewhere to put reference paths, but the plain values on an object yield
        // none. This list just fills the parameter.
        std::vector<std::string> noPaths;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const TemplateJson& v = it.value();
            auto expect = [&](std::string err) {
                if (!err.empty()) fail(source, where + ": \"" + key + "\": " + err);
            };
            if (key == "name" || key == "template") continue;
            if (key == "active") {
                expect(TemplateValue<bool>::check(v, noPaths));
                out.active = v.get<bool>();
            } else if (key == "tag") {
                expect(TemplateValue<std::string>::check(v, noPaths));
                out.tag = v.get<std::string>();
            } else if (key == "layer") {
                expect(TemplateValue<int>::check(v, noPaths));
                out.layer = v.get<int>();
            } else if (key == "position" || key == "rotation" || key == "scale") {
                expect(TemplateValue<Vec3>::check(v, noPaths));
                // Converted by hand because TemplateValue<Vec3>::read asks for a BuildContext, and
                // none exists during parsing.
                Vec3 value{v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
                // A scale given as two numbers must not get the z of 0 used for positions, which
                // would flatten the object: [2, 3] becomes (2, 3, 1).
                if (key == "scale" && v.size() == 2) value.z = 1;
                (key == "position" ? out.position : key == "rotation" ? out.rotation : out.scale) = value;
            } else if (key == "components") {
                // Both lists were already filled by embed, and this branch would append to them.
                // An embedding object can override the name, active, tag, layer and placement of
                // the embedded root, but not its content.
                if (j.contains("template")) fail(source, where + ": an embedded template takes no \"components\"");
                components(v, source, out, where, paths);
            } else if (key == "children") {
                if (j.contains("template")) fail(source, where + ": an embedded template takes no \"children\"");
                if (!v.is_array()) fail(source, where + ": \"children\" must be a list");
                for (auto& ch : v) {
                    // The child is created in place and then filled by reference. The recursion
                    // grows the child's own list and not this one, so the reference holds until
                    // the call returns.
                    out.children.emplace_back();
                    node(ch, source, out.children.back(), path, depth + 1, paths);
                }
            } else {
                // Refusing unknown keys makes a misspelt one an error instead of a setting that is
                // silently dropped.
                fail(source, where + ": unknown key \"" + key + "\"");
            }
        }
    }

    void embed(const TemplateJson& j, const TemplateJson& ref, const std::string& source, TemplateNode& out,
               const std::string& where) {
        if (!ref.is_string()) fail(source, where + ": \"template\" must be a resource path");
        const std::string path = ref.get<std::string>();
        // The list holds just the documents still open, so a chain such as A, B, A is caught,
        // while two siblings may both embed B: its path is popped once the first is read.
        if (std::find(m_loading.begin(), m_loading.end(), path) != m_loading.end())
            fail(source, where + ": template '" + path + "' embeds itself");
        if (m_loading.size() >= static_cast<std::size_t>(kMaxEmbedding))
            fail(source, where + ": templates embedded deeper than " + std::to_string(kMaxEmbedding));
        // Result needs a starting value to be declared outside the try block; the assignment
        // inside replaces it.
        Result<JsonDocument> doc = Error{""};
        try {
            doc = Resources::current().tryLoadJson(path);
        } catch (const std::exception& e) {
            fail(source, where + ": template '" + path + "': " + e.what());
        }
        if (!doc.ok()) fail(source, where + ": " + doc.error());
        // A success with an empty document means that the file does not exist, which is reported
        // apart from a file that failed to load.
        if (!doc.value()) fail(source, where + ": template '" + path + "' not found");
        m_loading.push_back(path);
        // Read into a separate node so that the name already stored in `out` survives until the
        // choice below.
        TemplateNode embedded;
        document(*doc.value(), path, embedded);
        m_loading.pop_back();
        // A name given next to "template" wins over the one in the file. An object named "Boss"
        // that embeds a root named "Enemy" stays "Boss"; with no name given it becomes "Enemy".
        std::string keepName = j.contains("name") ? out.name : embedded.name;
        out = std::move(embedded);
        out.name = keepName;
    }

    void components(const TemplateJson& list, const std::string& source, TemplateNode& out, const std::string& where,
                    std::vector<PendingPath>& paths) {
        if (!list.is_array()) fail(source, where + ": \"components\" must be a list");
        for (auto& c : list) {
            if (!c.is_object()) fail(source, where + ": a component must be a JSON object");
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) fail(source, where + ": a component needs a \"type\" text");
            const std::string typeName = typeIt->get<std::string>();
            const ComponentType* type = m_registry.find(typeName);
            if (!type) fail(source, where + ": unknown component '" + typeName + "'");
            if (type->isAbstract()) fail(source, where + ": component '" + typeName + "' is abstract");
            TemplateComponent tc;
            tc.type = type;
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                const std::string at = where + ": component '" + typeName + "'";
                const PropertySpec* prop = type->property(it.key());
                if (!prop) fail(source, at + ": unknown property '" + it.key() + "'");
                // Collected for each property separately, so that every path can be stored
                // together with the text naming its component and property.
                std::vector<std::string> refs;
                if (auto err = prop->check(it.value(), refs); !err.empty())
                    fail(source, at + ": property '" + it.key() + "': " + err);
                for (auto& r : refs) paths.push_back({r, at + ": property '" + it.key() + "'"});
                // The raw JSON is kept and converted anew for each instance by
                // PropertySpec::apply. The check above has to come first, since problems found
                // here are reported before anything is built.
                tc.properties.emplace_back(prop, it.value());
            }
            // Required companions come first, with default values, unless present already.
            for (auto& need : type->required()) {
                // Looks at the components already placed and at the whole JSON list, later entries
                // included. If X needs Y, the list [X] becomes [Y, X], while [X, Y] stays as
                // written, so a companion listed by hand keeps its own position and values.
                bool present = std::any_of(out.components.begin(), out.components.end(),
                                           [&](const TemplateComponent& e) { return e.type->name() == need; }) ||
                               std::any_of(list.begin(), list.end(), [&](const TemplateJson& e) {
                                   // Entries after the current one have not been validated yet,
                                   // and calling value() on something other than an object would
                                   // throw.
                                   return e.is_object() && e.value("type", std::string()) == need;
                               });
                if (present) continue;
                const ComponentType* nt = m_registry.find(need);
                if (!nt || nt->isAbstract())
                    fail(source,
                         where + ": component '" + typeName + "' needs '" + need + "', which is not registered");
                out.components.push_back(TemplateComponent{nt, {}});
            }
            out.components.push_back(std::move(tc));
        }
    }

    const ComponentRegistry& m_registry;
    std::vector<std::string>& m_loading;
};

}  // namespace

Result<std::shared_ptr<const ObjectTemplate>> ObjectTemplate::parse(const TemplateJson& doc, std::string source,
                                                                    const ComponentRegistry& registry) {
    auto tmpl = std::make_shared<ObjectTemplate>();
    tmpl->m_source = source;
    // Starting with the document's own source lets embed notice a template that leads back to it.
    std::vector<std::string> loading{source};
    try {
        Parser(registry, loading).document(doc, source, tmpl->m_root);
    } catch (const TemplateError& e) {
        // TemplateError texts made by the parser already begin with the source, whereas those of
        // other exceptions, caught below, need it added.
        return Error{e.what()};
    } catch (const std::exception& e) {
        return Error{source + ": " + e.what()};
    }
    return std::shared_ptr<const ObjectTemplate>(std::move(tmpl));
}

Result<std::shared_ptr<const ObjectTemplate>> ObjectTemplate::load(std::string_view path,
                                                                   const ComponentRegistry& registry) {
    Result<JsonDocument> doc = Error{""};
    std::string source(path);
    try {
        doc = Resources::current().tryLoadJson(path);
        // Messages then name the file relative to the resource root. If it cannot be located, the
        // path as requested is used.
        if (auto file = Resources::current().locate(path))
            source = std::filesystem::relative(*file, Resources::current().root()).generic_string();
    } catch (const std::exception& e) {
        return Error{"template '" + std::string(path) + "': " + e.what()};
    }
    if (!doc.ok()) return Error{doc.error()};
    // A null pointer inside a successful result stands for "not found". Callers have to test it
    // before use, as InstantiateResource does.
    if (!doc.value()) return std::shared_ptr<const ObjectTemplate>();
    auto tmpl = std::make_shared<ObjectTemplate>();
    tmpl->m_source = source;
    // Holds the requested path and not `source`, because embed compares it with the text written
    // under "template".
    std::vector<std::string> loading{std::string(path)};
    try {
        Parser(registry, loading).document(*doc.value(), source, tmpl->m_root);
    } catch (const TemplateError& e) {
        return Error{e.what()};
    } catch (const std::exception& e) {
        return Error{source + ": " + e.what()};
    }
    return std::shared_ptr<const ObjectTemplate>(std::move(tmpl));
}

// ---- capture (cloning live objects) ----

struct CaptureContext::Impl {
    const GameObject* root = nullptr;
    ObjectTemplate* tmpl = nullptr;

    // Child indices from the root, or nullopt when `g` is outside the tree.
    std::optional<std::vector<int>> indexPath(const GameObject* g) const {
        std::vector<int> rev;
        for (const GameObject* at = g; at; at = at->parent()) {
            if (at == root) {
                // The indices were gathered from the object upwards, while a reader starts at the
                // root, hence the reversal. The root itself yields an empty list.
                std::reverse(rev.begin(), rev.end());
                return rev;
            }
            const GameObject* p = at->parent();
            if (!p) return std::nullopt;
            const auto& sibs = p->children();
            auto it = std::find_if(sibs.begin(), sibs.end(), [&](auto& s) { return s.get() == at; });
            rev.push_back(static_cast<int>(it - sibs.begin()));
        }
        return std::nullopt;
    }
    // Records an object outside the cloned tree, so that the clone refers to that same object
    // instead of a copy. An object met again reuses its slot: the first one gives {"$external":
    // 0}, and so does every later reference to it.
    TemplateJson external(const Object* o) {
        auto& ex = TemplateAccess::externals(*tmpl);
        for (std::size_t i = 0; i < ex.size(); ++i)
            if (ex[i].get() == o) return TemplateJson{{"$external", i}};
        ex.emplace_back(const_cast<Object*>(o));
        return TemplateJson{{"$external", ex.size() - 1}};
    }
};

TemplateJson CaptureContext::reference(const GameObject* target) {
    if (!target) return nullptr;
    if (auto path = m_impl.indexPath(target)) return TemplateJson{{"$node", *path}};
    return m_impl.external(target);
}

TemplateJson CaptureContext::reference(const Component* target) {
    if (!target) return nullptr;
    const GameObject& owner = target->gameObject();
    if (auto path = m_impl.indexPath(&owner)) {
        int index = 0;
        for (auto& c : owner.components()) {
            // captureNode leaves out components being destroyed too, so the index counts just
            // those that will exist in the clone.
            if (c->isDestroying()) continue;
            if (c.get() == target) break;
            ++index;
        }
        return TemplateJson{{"$node", *path}, {"$component", index}};
    }
    return m_impl.external(target);
}

// Assets are shared and not copied: the template keeps the pointer, and the JSON carries its
// index. Equal pointers share one entry, and a null asset becomes JSON null.
TemplateJson CaptureContext::asset(std::shared_ptr<void> value) {
    if (!value) return nullptr;
    auto& assets = TemplateAccess::assets(*m_impl.tmpl);
    for (std::size_t i = 0; i < assets.size(); ++i)
        if (assets[i] == value) return TemplateJson{{"$asset", i}};
    assets.push_back(std::move(value));
    return TemplateJson{{"$asset", assets.size() - 1}};
}

namespace {

std::string objectPath(const GameObject& g) {
    std::string path = g.name();
    for (const GameObject* p = g.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Copies one live object and its subtree into `out`. Objects and components already being
// destroyed are left out, and any component that cannot be recreated aborts the whole capture.
void captureNode(const GameObject& g, TemplateNode& out, CaptureContext& ctx, const ComponentRegistry& registry,
                 int depth) {
    if (depth > kMaxDepth) throw TemplateError("objects nested deeper than " + std::to_string(kMaxDepth));
    out.name = g.name();
    out.active = g.activeSelf();
    out.tag = g.tag();
    out.layer = g.layer();
    out.position = g.transform().localPosition();
    out.rotation = g.transform().localEulerAngles();
    out.scale = g.transform().localScale();
    for (auto& c : g.components()) {
        if (c->isDestroying()) continue;
        const Component& component = *c;
        // typeid on a reference yields the dynamic type, so the exact class has to be registered.
        // A registered base class is not enough, since cloning through it would lose the derived
        // part.
        const ComponentType* type = registry.find(typeid(component));
        if (!type || type->isAbstract())
            throw TemplateError("cannot clone '" + objectPath(g) + "': its component of type " +
                                typeid(component).name() + " is not registered");
        TemplateComponent tc;
        tc.type = type;
        // Inherited properties are included. One without a capture function is left out, so the
        // clone keeps the value its factory gave it.
        for (const PropertySpec* p : type->allProperties())
            if (p->capture) tc.properties.emplace_back(p, p->capture(*c, ctx));
        out.components.push_back(std::move(tc));
    }
    for (auto& ch : g.children()) {
        if (ch->isDestroying()) continue;
        out.children.emplace_back();
        captureNode(*ch, out.children.back(), ctx, registry, depth + 1);
    }
}

// Returns a template that can still be changed, unlike ObjectTemplate::capture, because
// Instantiate may replace the root's placement before building.
Result<std::shared_ptr<ObjectTemplate>> captureTree(const GameObject& original, const ComponentRegistry& registry) {
    auto tmpl = std::make_shared<ObjectTemplate>();
    TemplateAccess::source(*tmpl) = "clone of '" + objectPath(original) + "'";
    CaptureContext::Impl impl{&original, tmpl.get()};
    CaptureContext ctx(impl);
    try {
        captureNode(original, TemplateAccess::root(*tmpl), ctx, registry, 0);
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
    // The root is the one document root in a captured tree, so every node shares its scope and
    // "$node" indices count from it.
    TemplateAccess::root(*tmpl).documentRoot = true;
    return tmpl;
}

}  // namespace

Result<std::shared_ptr<const ObjectTemplate>> ObjectTemplate::capture(const GameObject& original,
                                                                      const ComponentRegistry& registry) {
    auto r = captureTree(original, registry);
    if (!r.ok()) return Error{r.error()};
    return std::shared_ptr<const ObjectTemplate>(std::move(r).value());
}

// ---- instantiation ----

struct BuildContext::Impl {
    // Working record for one template node. `owned` keeps the new components alive until they are
    // attached; `comps` points to the same ones in the same order, and is still needed for
    // references and finishing hooks once `owned` has been moved away.
    struct Node {
        const TemplateNode* node = nullptr;
        int parent = -1;
        int scope = 0;  // index of its document root
        std::string path;
        GameObject* object = nullptr;
        std::vector<std::unique_ptr<Component>> owned;
        std::vector<Component*> comps;
    };
    const ObjectTemplate* tmpl = nullptr;
    // Each parent stands before its children, so going through the list front to back finds the
    // parent object already made.
    std::vector<Node> nodes;
    // Keyed by node address, so the template has to stay alive and unchanged while it is being
    // built.
    std::unordered_map<const TemplateNode*, int> indexOf;
    // Index of the node whose property or deferred step is running. resolve takes the scope for
    // paths from it, so it must be set before each such call.
    int current = 0;
    bool objectsExist = false;
    std::vector<std::pair<int, std::function<void(BuildContext&)>>> deferred;

    void flatten(const TemplateNode& n, int parent, int scope, const std::string& parentPath) {
        int index = static_cast<int>(nodes.size());
        // A document root starts its own scope and other nodes inherit their parent's. If node 2
        // is an embedded root, its ordinary descendants get scope 2, while its siblings keep the
        // scope of the outer document.
        nodes.push_back(Node{
            &n, parent, n.documentRoot || parent < 0 ? index : scope, childPath(parentPath, n.name), nullptr, {}, {}});
        indexOf[&n] = index;
        // Copied out because the recursion appends to `nodes`, and a reference into the vector
        // could dangle after it grows.
        int myScope = nodes[index].scope;
        std::string myPath = nodes[index].path;
        for (auto& ch : n.children) flatten(ch, index, myScope, myPath);
    }

    // Maps a path or a captured "$node" list to an index in `nodes`. A broken reference throws,
    // while -1 says that the JSON is no reference of either kind and leaves the error to the
    // caller.
    int resolve(const TemplateJson& ref) {
        const Node& here = nodes[current];
        if (ref.is_string()) {
            const TemplateNode* target = nodes[here.scope].node->find(ref.get<std::string>());
            if (!target) throw TemplateError("no object at path '" + ref.get<std::string>() + "'");
            return indexOf.at(target);
        }
        if (ref.is_object() && ref.contains("$node")) {
            const TemplateNode* at = nodes[here.scope].node;
            // Each number picks a child one level further down: [1, 0] is the first child of the
            // root's second child, and an empty list is the root.
            for (auto& i : ref["$node"]) {
                auto k = i.get<std::size_t>();
                if (k >= at->children.size()) throw TemplateError("a captured reference points past the tree");
                at = &at->children[k];
            }
            return indexOf.at(at);
        }
        return -1;
    }
};

std::string BuildContext::describe(const TemplateJson& ref) { return detail::describeJson(ref); }

// Returns the candidate components behind a reference, from which the caller picks one. It already
// works while properties are applied, because build creates the components of all nodes first.
std::vector<Component*> BuildContext::componentsFor(const TemplateJson& ref) {
    if (ref.is_object() && ref.contains("$external")) {
        auto& ex = TemplateAccess::externals(*m_impl.tmpl);
        auto i = ref["$external"].get<std::size_t>();
        Object* o = i < ex.size() ? ex[i].get() : nullptr;
        if (auto* c = dynamic_cast<Component*>(o)) return {c};
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            std::vector<Component*> out;
            for (auto& c : g->components()) out.push_back(c.get());
            return out;
        }
        return {};
    }
    int index = m_impl.resolve(ref);
    if (index < 0) throw TemplateError("not a reference: " + describe(ref));
    // A copy, since the reordering below must not disturb `comps`, which build pairs by index with
    // the template's components.
    std::vector<Component*> out = m_impl.nodes[index].comps;
    // Moves the component that was captured to the front and keeps the others in order: index 2
    // turns [A, B, C] into [C, A, B]. A caller that takes the first match thus gets the right one
    // even if several have the same type.
    if (ref.is_object() && ref.contains("$component")) {
        auto k = ref["$component"].get<std::size_t>();
        if (k < out.size())
            std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k),
                        out.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
    return out;
}

GameObject* BuildContext::objectFor(const TemplateJson& ref) {
    // External objects are live already, so they are answered before the test below and can be
    // used at any time.
    if (ref.is_object() && ref.contains("$external")) {
        auto& ex = TemplateAccess::externals(*m_impl.tmpl);
        auto i = ref["$external"].get<std::size_t>();
        Object* o = i < ex.size() ? ex[i].get() : nullptr;
        if (auto* g = dynamic_cast<GameObject*>(o)) return g;
        if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
        return nullptr;
    }
    if (!m_impl.objectsExist) throw TemplateError("object references are only resolved in a deferred step");
    int index = m_impl.resolve(ref);
    if (index < 0) throw TemplateError("not a reference: " + describe(ref));
    return m_impl.nodes[index].object;
}

GameObject* BuildContext::object(std::string_view path) { return objectFor(TemplateJson(std::string(path))); }

// Stores the current node with the step, so that its paths are later resolved in the scope of the
// component that asked for it.
void BuildContext::defer(std::function<void(BuildContext&)> step) {
    m_impl.deferred.emplace_back(m_impl.current, std::move(step));
}

// Returns null for JSON that is no asset reference as well as for an index out of range, so
// callers cannot tell the two apart.
std::shared_ptr<void> BuildContext::asset(const TemplateJson& ref) const {
    if (!ref.is_object() || !ref.contains("$asset")) return nullptr;
    auto& assets = TemplateAccess::assets(*m_impl.tmpl);
    auto i = ref["$asset"].get<std::size_t>();
    return i < assets.size() ? assets[i] : nullptr;
}

namespace {

// Builds one instance in stages, with the steps likely to fail placed first. Until the root object
// is created, an error just drops `impl` and the components it owns; after that, the failure paths
// must destroy the root.
Result<GameObject*> build(const ObjectTemplate& tmpl, Transform* parent, bool worldPositionStays,
                          const std::string& rootName) {
    // A parent decides which engine is used; the current one is asked for just when there is no
    // parent.
    Engine* eng = parent ? &parent->gameObject().engine() : Engine::current();
    if (!eng) return Error{tmpl.source() + ": no engine exists to instantiate into"};
    if (parent && (!parent->gameObject().alive() || parent->gameObject().isDestroying()))
        return Error{tmpl.source() + ": the parent is destroyed"};

    BuildContext::Impl impl;
    impl.tmpl = &tmpl;
    impl.flatten(tmpl.root(), -1, 0, "");
    BuildContext ctx(impl);

    // 1. Components and their properties; the scene is untouched until this succeeded.
    for (std::size_t i = 0; i < impl.nodes.size(); ++i) {
        auto& n = impl.nodes[i];
        for (auto& tc : n.node->components) {
            auto c = tc.type->create();
            if (!c)
                return Error{tmpl.source() + ": object '" + n.path + "': component '" + tc.type->name() +
                             "' cannot be made"};
            n.comps.push_back(c.get());
            n.owned.push_back(std::move(c));
        }
    }
    // A second pass, because a property may refer to a component of any node, including ones
    // further down. All of them have to exist before the first value is applied.
    for (std::size_t i = 0; i < impl.nodes.size(); ++i) {
        auto& n = impl.nodes[i];
        impl.current = static_cast<int>(i);
        for (std::size_t k = 0; k < n.node->components.size(); ++k) {
            auto& tc = n.node->components[k];
            for (auto& [prop, value] : tc.properties) {
                try {
                    prop->apply(*n.comps[k], value, ctx);
                } catch (const std::exception& e) {
                    return Error{tmpl.source() + ": object '" + n.path + "': component '" + tc.type->name() +
                                 "': property '" + prop->name + "': " + e.what()};
                }
            }
        }
    }

    // 2. The objects, under an inactive root so that nothing wakes before all is in place.
    const TemplateNode& rootNode = tmpl.root();
    GameObject* parentObj = parent ? &parent->gameObject() : nullptr;
    // With worldPositionStays the root starts without a parent, so the placement set below counts
    // as world space; setParent then attaches it and keeps that. Otherwise it is created under the
    // parent, and the same numbers are local to it.
    GameObject* root = eng->createObject(rootName, worldPositionStays ? nullptr : parentObj);
    if (!root) return Error{tmpl.source() + ": the root object could not be made"};
    root->SetActive(false);
    root->setTag(rootNode.tag);
    root->setLayer(rootNode.layer);
    root->transform().setLocalPosition(rootNode.position);
    root->transform().setLocalEulerAngles(rootNode.rotation);
    root->transform().setLocalScale(rootNode.scale);
    if (worldPositionStays && parentObj) root->setParent(parentObj, true);
    impl.nodes[0].object = root;
    // Node 0 is the root made above. Every other node has a parent with a lower index, whose
    // object therefore exists by now.
    for (std::size_t i = 1; i < impl.nodes.size(); ++i) {
        auto& n = impl.nodes[i];
        GameObject* g = eng->createObject(n.node->name, impl.nodes[static_cast<std::size_t>(n.parent)].object);
        if (!g) {
            // Everything made so far hangs below the root, so destroying it keeps a half-built
            // tree out of the scene.
            Destroy(root);
            return Error{tmpl.source() + ": object '" + n.path + "' could not be made"};
        }
        g->SetActive(n.node->active);
        g->setTag(n.node->tag);
        g->setLayer(n.node->layer);
        g->transform().setLocalPosition(n.node->position);
        g->transform().setLocalEulerAngles(n.node->rotation);
        g->transform().setLocalScale(n.node->scale);
        n.object = g;
    }

    // 3. References to objects, now that they exist.
    impl.objectsExist = true;
    for (std::size_t i = 0; i < impl.deferred.size(); ++i) {
        // Steps run long after the property pass, so the node that each was registered from has to
        // be restored for path lookups and for the error text.
        impl.current = impl.deferred[i].first;
        try {
            impl.deferred[i].second(ctx);
        } catch (const std::exception& e) {
            Destroy(root);
            return Error{tmpl.source() + ": object '" + impl.nodes[static_cast<std::size_t>(impl.current)].path +
                         "': " + e.what()};
        }
    }

    // 4. Attach each object's components as one batch (nothing wakes: the root is inactive).
    for (auto& n : impl.nodes) n.object->addComponentBatch(std::move(n.owned));

    // 5. Per-type finishing steps, parents first, then wake everything.
    for (std::size_t i = 0; i < impl.nodes.size(); ++i) {
        auto& n = impl.nodes[i];
        // `comps` and the template's component list were filled in step, so index k names the same
        // component in both.
        for (std::size_t k = 0; k < n.comps.size(); ++k) {
            const ComponentType* t = n.node->components[k].type;
            if (t->afterBuildHook()) t->afterBuildHook()(*n.comps[k]);
        }
    }
    // Comes last so that components wake with their properties, references and hooks complete. A
    // template whose root is inactive stays asleep until someone activates it.
    root->SetActive(rootNode.active);
    return root;
}

}  // namespace

// Reports failure through the result, whereas the Instantiate functions log the error and return
// null.
Result<GameObject*> tryInstantiate(const ObjectTemplate& tmpl, Transform* parent, bool worldPositionStays) {
    return build(tmpl, parent, worldPositionStays, tmpl.root().name + "(Clone)");
}

GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent, bool worldPositionStays) {
    auto r = tryInstantiate(tmpl, parent, worldPositionStays);
    if (!r.ok()) {
        Log::error("Instantiate: " + r.error());
        return nullptr;
    }
    return r.value();
}

// Clones a live object by capturing it into a temporary template and building that. The new root
// takes the original's name plus "(Clone)".
GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    auto captured = captureTree(original, ComponentRegistry::global());
    if (!captured.ok()) {
        Log::error("Instantiate: " + captured.error());
        return nullptr;
    }
    auto& tmpl = *captured.value();
    // Capture stored placement relative to the original's parent, but build treats it as world
    // space in this mode. An original at local (1, 0, 0) under an unrotated, unscaled parent at
    // (10, 0, 0) must therefore be given (11, 0, 0).
    if (worldPositionStays) {
        TemplateNode& root = TemplateAccess::root(tmpl);
        root.position = original.transform().position();
        root.rotation = original.transform().eulerAngles();
        root.scale = original.transform().lossyScale();
    }
    auto r = build(tmpl, parent, worldPositionStays, original.name() + "(Clone)");
    if (!r.ok()) {
        Log::error("Instantiate: " + r.error());
        return nullptr;
    }
    return r.value();
}

GameObject* InstantiateResource(std::string_view path, Transform* parent, bool worldPositionStays) {
    auto loaded = ObjectTemplate::load(path);
    if (!loaded.ok()) {
        Log::error("Instantiate: " + loaded.error());
        return nullptr;
    }
    // A missing template is a successful load with a null pointer, so it has to be caught here
    // before the pointer is dereferenced below.
    if (!loaded.value()) {
        Log::error("Instantiate: template '" + std::string(path) + "' not found");
        return nullptr;
    }
    return Instantiate(*loaded.value(), parent, worldPositionStays);
}

}  // namespace engine
