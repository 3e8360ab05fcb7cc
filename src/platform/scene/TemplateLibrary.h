// Templates (prefabs): JSON documents describing a tree of objects with their components. A
// template is read from its source once, compiled, and instanced as often as asked: build the
// tree, set the declared fields, bind the node references, then Awake/OnEnable the whole tree.
//
// A node: { "name", "layer" (name or index), "tag", "active", "persistent",
//           "transform": { "position": [x, y, z], "rotation": deg, "scale": [x, y, z], "mirror": bool },
//           "rect": { RectTransform fields },                 // UI nodes: their layout (first component)
//           "components": [ { "type": "Name", "enabled": bool, <fields> } ],
//           "children": [ <nodes> ],
//           "template": "OtherTemplate" }   // a nested instance; this node's values override its root
// A document that nests its objects or values deeper than the limits below is refused whole, with
// an error naming it; templates nested in templates stop at a depth of 16.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/scene/ComponentRegistry.h"

namespace cb {

class World;

class TemplateLibrary {
public:
    using Source = std::function<std::optional<std::string>(const std::string& name)>;

    void SetSource(Source source) {
        _source = std::move(source);
        _cache.clear();
    }

    // A new instance of the template under `parent`, or null (logged) when the template is
    // missing or unreadable.
    GameObject* Instantiate(World& world, std::string_view name, Transform* parent = nullptr);
    // Instances one node document directly (scenes use this for their root objects).
    GameObject* InstantiateDocument(World& world, const Json& node, Transform* parent,
                                    const std::string& where);
    bool Has(std::string_view name);
    void ClearCache() { _cache.clear(); }

    struct CompiledComponent {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<FieldApply> fields;
    };
    struct CompiledNode {
        std::string name;
        std::string tag;
        int layer = 0;
        bool active = true;
        bool persistent = false;
        std::optional<Vec3> position;
        std::optional<float> rotation;
        std::optional<Vec3> scale;
        std::optional<bool> mirror;
        bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
        std::string nested;  // template name of a nested instance
        std::vector<CompiledComponent> components;
        std::vector<CompiledNode> children;
    };

    // How deep one document may nest its objects ("children" in "children"), and its JSON values
    // (objects and arrays in one another). Deeper documents are refused as damaged.
    static constexpr size_t kMaxObjectDepth = 64;
    static constexpr size_t kMaxJsonDepth = 256;
    // What is wrong with how deep a node document nests ("nests deeper than 64 levels of
    // objects"), or nothing. Reads the document without recursion.
    static std::optional<std::string> DepthFault(const Json& node);

    // Compiles a node document; problems are logged against `where`.
    static CompiledNode Compile(const Json& node, const std::string& where);

private:
    // A compiled template and the name its messages go under ("template 'X'").
    struct Loaded {
        std::shared_ptr<const CompiledNode> node;
        std::string where;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Found without making a string of the name (a bullet's template is asked for at every shot).
    const Loaded* Load(std::string_view name);
    GameObject* Build(World& world, const CompiledNode& node, Transform* parent, GameObject* docRoot,
                      std::vector<std::function<void()>>& deferred, std::string_view where, int depth);

    Source _source;
    std::unordered_map<std::string, Loaded, NameHash, std::equal_to<>> _cache;
};

}  // namespace cb
