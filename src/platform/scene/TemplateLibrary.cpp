/*
 * Turns JSON node documents into live object trees in two passes. Compile reads a node into a
 * CompiledNode, with component types looked up and field values converted; Load keeps that result
 * per template name. Build then walks the compiled nodes, creates objects and components, and
 * collects reference bindings in a list shared by the whole tree, nested templates included.
 * Instantiate and InstantiateDocument run the bindings once the tree is complete and call
 * FinishBuilding last. Depth is checked before Compile, because Compile and Build recurse.
 */
#include "platform/scene/TemplateLibrary.h"

#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {

namespace {
// Counts templates within templates, not children: Build raises the depth only when it enters a
// nested template. Depths 0 to 15 may enter another one, which also ends a template that nests
// itself.
constexpr int kMaxNesting = 16;

// How deep the JSON values of a document go (an object or array adds a level). Counted without
// recursion, so that a document nested thousands of levels deep is refused before any recursive
// reader (the compiler below, a field's reader, a log line's dump) can run out of stack on it.
bool JsonDeeperThan(const Json& doc, size_t limit) {
    // The document itself is level 1, and a plain value counts one level below its container:
    // {"a": 1} reaches level 2. The stack holds pointers into the document, which must not change
    // meanwhile.
    std::vector<std::pair<const Json*, size_t>> pending{{&doc, 1}};
    while (!pending.empty()) {
        // The binding copies the entry, so it stays valid after the pop and after the pushes that
        // may reallocate the stack.
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return true;
        if (value->is_structured())
            for (const Json& inner : *value) pending.push_back({&inner, depth + 1});
    }
    return false;
}

// How deep the "children" of a node go (the node itself is level 1).
bool NodesDeeperThan(const Json& node, size_t limit) {
    std::vector<std::pair<const Json*, size_t>> pending{{&node, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return true;
        // A node that is not an object, or has no "children" array, ends its branch here; Compile
        // reports malformed nodes later.
        if (!value->is_object()) continue;
        auto children = value->find("children");
        if (children == value->end() || !children->is_array()) continue;
        for (const Json& child : *children) pending.push_back({&child, depth + 1});
    }
    return false;
}

Vec3 ReadVec3(const Json& j, Vec3 fallback, const std::string& where, const char* what) {
    Vec3 v = fallback;
    if (!field_detail::ParseVec3(j, v)) Log::Warningf("{}: '{}' is not a vector: {}", where, what, j.dump());
    return v;
}
}  // namespace

// Calls itself for the children. Names of nested templates are only noted; Build looks them up, so
// a template may be compiled before the ones it nests can be loaded.
TemplateLibrary::CompiledNode TemplateLibrary::Compile(const Json& node, const std::string& where) {
    CompiledNode out;
    // The node returned here holds the defaults, and as a child it is still added to its parent's
    // list.
    if (!node.is_object()) {
        Log::Errorf("{}: a node must be an object", where);
        return out;
    }
    // The path used in messages grows with each named node: "template 'X'/Body/Arm". Nodes without
    // a name add nothing to it.
    std::string here = where;
    if (auto it = node.find("name"); it != node.end() && it->is_string()) {
        out.name = it->get<std::string>();
        out.hasName = true;
        here = where + "/" + out.name;
    }
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) {
        out.tag = it->get<std::string>();
        out.hasTag = true;
    }
    if (auto it = node.find("layer"); it != node.end()) {
        // A whole number is taken as the layer index, text is looked up as a name. An unknown name
        // gives a warning and layer 0, and still counts as set, so it overrides the layer of a
        // nested template.
        if (it->is_number_integer()) {
            out.layer = it->get<int>();
            out.hasLayer = true;
        } else if (it->is_string()) {
            int layer = Layers::NameToLayer(it->get<std::string>());
            if (layer < 0) Log::Warningf("{}: unknown layer '{}'", here, it->get<std::string>());
            out.layer = layer < 0 ? 0 : layer;
            out.hasLayer = true;
        }
    }
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) {
        out.active = it->get<bool>();
        out.hasActive = true;
    }
    if (auto it = node.find("persistent"); it != node.end() && it->is_boolean())
        out.persistent = it->get<bool>();
    if (auto it = node.find("template"); it != node.end() && it->is_string())
        out.nested = it->get<std::string>();
    if (auto it = node.find("transform"); it != node.end() && it->is_object()) {
        // The values are optionals: a key that is absent stays unset, and Build then leaves alone
        // what a nested template has already set.
        const Json& t = *it;
        if (auto p = t.find("position"); p != t.end()) out.position = ReadVec3(*p, {}, here, "position");
        if (auto r = t.find("rotation"); r != t.end() && r->is_number()) out.rotation = r->get<float>();
        if (auto s = t.find("scale"); s != t.end()) out.scale = ReadVec3(*s, {1, 1, 1}, here, "scale");
        if (auto m = t.find("mirror"); m != t.end() && m->is_boolean()) out.mirror = m->get<bool>();
    }
    auto compileComponent = [&](const Json& cj) {
        {
            // The order of the tests matters: on a const object operator[] needs the key to exist,
            // so contains() has to come first.
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Log::Errorf("{}: a component needs a \"type\"", here);
                return;
            }
            std::string typeName = cj["type"].get<std::string>();
            // Looked up while compiling, and the result is cached. Component types must therefore
            // be registered before the first load of a template that uses them; otherwise the
            // component is missing until the cache is cleared.
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) {
                Log::Errorf("{}: unknown component type '{}'", here, typeName);
                return;
            }
            CompiledComponent cc;
            cc.type = type;
            // The JSON object keeps its keys sorted, so fields are applied in alphabetical order
            // and not in the order written. "type" and "enabled" are taken by the format and
            // cannot serve as field names.
            for (auto& [key, value] : cj.items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    if (value.is_boolean()) cc.enabled = value.get<bool>();
                    continue;
                }
                const FieldInfo* field = type->FindField(key);
                if (!field) {
                    Log::Warningf("{}: component '{}' has no field '{}'", here, typeName, key);
                    continue;
                }
                std::string error;
                // A field that fails is logged and left out; the component is still built and
                // keeps its constructor's value for that field.
                if (auto apply = field->compile(value, error))
                    cc.fields.push_back(std::move(*apply));
                else
                    Log::Errorf("{}: component '{}': {}", here, typeName, error);
            }
            out.components.push_back(std::move(cc));
        }
    };
    // "rect" is the UI node's layout, written beside "transform"; it becomes the first component.
    if (auto it = node.find("rect"); it != node.end() && it->is_object()) {
        // Works on a copy because the document is const. The type is set last, so a "type" key
        // inside "rect" has no effect.
        Json cj = *it;
        cj["type"] = "RectTransform";
        compileComponent(cj);
    }
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const Json& cj : *it) compileComponent(cj);
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const Json& child : *it) out.children.push_back(Compile(child, here));
    }
    return out;
}

// A template that is missing or damaged is asked for again at every instancing (a bullet, a monster):
// its error is said once and then counted.
const TemplateLibrary::Loaded* TemplateLibrary::Load(std::string_view name) {
    // The pointer returned stays valid until SetSource or ClearCache empties the cache; adding
    // entries to an unordered_map does not move the existing ones.
    if (auto it = _cache.find(name); it != _cache.end()) return &it->second;
    if (!_source) return nullptr;
    std::string key(name);
    std::optional<std::string> text = _source(key);
    // Failures are not cached, so a template that appears later is found at the next request. No
    // message is written here; Instantiate and Build report the null.
    if (!text) return nullptr;
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        RepeatedLog::Errorf("Template '{}' is not a valid JSON object", key);
        return nullptr;
    }
    if (std::optional<std::string> fault = DepthFault(doc)) {
        RepeatedLog::Errorf("template '{}' {}; it is not loaded", key, *fault);
        return nullptr;
    }
    std::string where = "template '" + key + "'";
    auto compiled = std::make_shared<const CompiledNode>(Compile(doc, where));
    Loaded& entry = _cache[key];
    entry = Loaded{std::move(compiled), std::move(where)};
    return &entry;
}

std::optional<std::string> TemplateLibrary::DepthFault(const Json& node) {
    // Each level of children costs two JSON levels, an array and an object: 64 nested nodes reach
    // level 127. For plain nesting of objects this limit is thus met well before the 256 for
    // values.
    if (NodesDeeperThan(node, kMaxObjectDepth))
        return "nests deeper than " + std::to_string(kMaxObjectDepth) + " levels of objects";
    if (JsonDeeperThan(node, kMaxJsonDepth))
        return "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels of values";
    return std::nullopt;
}

bool TemplateLibrary::Has(std::string_view name) {
    // Does the full load, so a template that is found is also compiled and cached for a later
    // Instantiate.
    return Load(name) != nullptr;
}

// Builds one node and its subtree. Null comes back only when a nested template cannot be built;
// for the top node that fails the whole instance, while for a child the result is ignored and the
// rest of the tree goes on.
GameObject* TemplateLibrary::Build(World& world, const CompiledNode& node, Transform* parent,
                                   GameObject* docRoot, std::vector<std::function<void()>>& deferred,
                                   std::string_view where, int depth) {
    GameObject* go = nullptr;
    if (!node.nested.empty()) {
        const Loaded* nested = depth < kMaxNesting ? Load(node.nested) : nullptr;
        if (!nested) {
            RepeatedLog::Errorf("{}: nested template '{}' not found", where, node.nested);
            return nullptr;
        }
        // The nested template gets no docRoot, so it uses its own root for "@/" paths. It shares
        // the deferred list, so its references are also bound after the outermost tree is
        // complete.
        go = Build(world, *nested->node, parent, nullptr, deferred, nested->where, depth + 1);
        if (!go) return nullptr;
        if (node.hasName) go->name = node.name;
    } else {
        go = world.CreateBuildingObject(node.name, parent);
    }
    if (!docRoot) docRoot = go;
    // A plain node takes its tag and layer even when they are the defaults. A node that nests a
    // template changes them only if its document states them; the same goes for "active" below.
    if (node.hasTag || node.nested.empty()) go->tag = node.tag;
    if (node.hasLayer || node.nested.empty()) go->layer = node.layer;
    Transform& t = go->transform();
    if (node.position) t.SetLocalPosition(*node.position);
    if (node.rotation) t.SetLocalRotation(*node.rotation);
    if (node.scale) t.SetLocalScale(*node.scale);
    if (node.mirror) t.SetMirrorY(*node.mirror);
    // Only an object without a parent is marked, so "persistent" on a child node has no effect.
    if (node.persistent && !parent) world.DontDestroyOnLoad(go);

    BindContext ctx;
    ctx.self = go;
    ctx.docRoot = docRoot;
    ctx.deferred = &deferred;
    ctx.where = where;
    // One more than the template's: a spawned object often gets one of its own (a bullet's contact).
    go->ReserveComponents(go->components().size() + node.components.size() + 1);
    for (const CompiledComponent& cc : node.components) {
        Component* c = go->AddComponent(cc.type->factory());
        c->SetEnabled(cc.enabled);
        for (const FieldApply& apply : cc.fields) apply(*c, ctx);
    }
    for (const CompiledNode& child : node.children) Build(world, child, &t, docRoot, deferred, where, depth);
    // Set after the node's components and children exist.
    if (node.hasActive || node.nested.empty()) go->SetActive(node.active);
    return go;
}

GameObject* TemplateLibrary::Instantiate(World& world, std::string_view name, Transform* parent) {
    const Loaded* loaded = Load(name);
    if (!loaded) {
        RepeatedLog::Errorf("Template not found: {}", name);
        return nullptr;
    }
    // The cache entry stays put while the tree is built (no callback runs before FinishBuilding,
    // and a nested template added to the cache does not move the entries already there).
    std::vector<std::function<void()>> deferred;
    GameObject* root = Build(world, *loaded->node, parent, nullptr, deferred, loaded->where, 0);
    if (!root) return nullptr;
    // Bindings wait until here because a path may name a node that is built after the one holding
    // it. They come before FinishBuilding so that references are filled in when the components
    // wake.
    for (auto& bind : deferred) bind();
    world.FinishBuilding(root);
    return root;
}

GameObject* TemplateLibrary::InstantiateDocument(World& world, const Json& node, Transform* parent,
                                                 const std::string& where) {
    // LoadScene has already checked its objects, but this function can also be called directly
    // with any node.
    if (std::optional<std::string> fault = DepthFault(node)) {
        Log::Errorf("{} {}; it is not built", where, *fault);
        return nullptr;
    }
    // Compiled afresh at each call and not cached. The bindings carry their own copies of paths
    // and messages.
    CompiledNode compiled = Compile(node, where);
    std::vector<std::function<void()>> deferred;
    GameObject* root = Build(world, compiled, parent, nullptr, deferred, where, 0);
    if (!root) return nullptr;
    for (auto& bind : deferred) bind();
    world.FinishBuilding(root);
    return root;
}

}  // namespace cb
