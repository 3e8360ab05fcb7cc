// Maps component type names used in template and scene documents to factories and declared
// fields. A field is a number, text, boolean, colour, vector, list, or a reference to another node
// of the same document written as a relative path ("@Model/Weapon", "@..", "@/" for the document
// root).
//
//   ComponentRegistry::Instance().Register<SpriteRenderer>("SpriteRenderer")
//       .Field("sprite", &SpriteRenderer::sprite)
//       .Field("order", &SpriteRenderer::order);
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace cb {

using Json = nlohmann::json;

// What a field application may need while a tree is being built.
struct BindContext {
    GameObject* self = nullptr;     // the node that holds the component
    // For a node inside a nested template this is the root of that template's own tree, so an "@/"
    // path written there starts at that root and not at the root of the enclosing document.
    GameObject* docRoot = nullptr;  // root of the document the field was written in
    // Belongs to the call that builds the tree. Applying a reference field appends to it, so it
    // must be set before such a field is applied.
    std::vector<std::function<void()>>* deferred =
        nullptr;  // reference bindings, run after the tree is built
    // For messages: "template 'X' node 'A/B'"; valid while the field is applied (a binding kept for
    // later keeps its own copy).
    std::string_view where;
};

// Resolves "@path" relative to ctx.self ("@/path" from the document root). Logs and returns null
// when no node has that path.
GameObject* ResolveNodePath(const BindContext& ctx, std::string_view path);

using FieldApply = std::function<void(Component&, BindContext&)>;

// KindOf picks the value from the member's C++ type. A list of references counts as Reference, and
// a record type read through from_json falls under List.
enum class FieldKind { Number, Text, Boolean, Colour, Vector, List, Reference };

namespace field_detail {

template <typename T>
struct IsVector : std::false_type {};
// A vector of Ref matches here too, so code that must tell the two apart has to test IsRefList
// first, as KindOf and ComponentTypeBuilder::Field do.
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsRefList : std::false_type {};
template <typename T, typename A>
struct IsRefList<std::vector<Ref<T>, A>> : std::true_type {
    using Target = T;
};

bool ParseColor(const Json& j, Color& out);
bool ParseVec2(const Json& j, Vec2& out);
bool ParseVec3(const Json& j, Vec3& out);

// Converts a JSON value into a plain (non-reference) field value.
template <typename T>
bool ParseValue(const Json& j, T& out) {
    // Tested ahead of the integral branch because bool is an integral type as well. A number is
    // accepted and counts as true unless it is zero: 0 gives false, 0.5 gives true.
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number())
            out = j.get<double>() != 0;
        else
            return false;
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        // Enums are written as their number; a name in text is refused.
        if (!j.is_number()) return false;
        out = static_cast<T>(j.get<int64_t>());
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number()) return false;
        // A fraction is cut toward zero: 2.9 becomes 2 and -2.9 becomes -2. JSON true and false
        // are not numbers and were refused above.
        out = j.is_number_float() ? static_cast<T>(j.get<double>()) : static_cast<T>(j.get<int64_t>());
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = static_cast<T>(j.get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Color>) {
        return ParseColor(j, out);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return ParseVec2(j, out);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return ParseVec3(j, out);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        // The list is filled aside and moved into `out` at the end, so one bad element refuses the
        // whole list and leaves `out` as it was: [1, "x"] for a vector of int changes nothing.
        T list;
        for (auto& e : j) {
            typename IsVector<T>::Element v{};
            if (!ParseValue(e, v)) return false;
            list.push_back(std::move(v));
        }
        out = std::move(list);
        return true;
    } else {
        // A record type with an nlohmann from_json.
        try {
            // get() reports a missing key or a wrong type by throwing; the catch turns that into
            // the same false that the other branches return.
            out = j.get<T>();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
}

// Turns the node a path led to into what the reference field points at. The result is null when
// there is no node or when GetComponent finds no X on it, and the reference bindings report both
// cases with the same message.
template <typename X>
X* TargetOf(GameObject* node) {
    if (!node) return nullptr;
    if constexpr (std::is_same_v<X, GameObject>)
        return node;
    else if constexpr (std::is_same_v<X, Transform>)
        return &node->transform();
    else
        return node->GetComponent<X>();
}

// The order of the tests matters: bool is also arithmetic, so it has to be caught before Number,
// and a vector of Ref has to be caught before the final List.
template <typename T>
FieldKind KindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return FieldKind::Boolean;
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return FieldKind::Number;
    else if constexpr (std::is_same_v<T, std::string>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<T, Color>)
        return FieldKind::Colour;
    else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>)
        return FieldKind::Vector;
    else if constexpr (IsRef<T>::value || IsRefList<T>::value)
        return FieldKind::Reference;
    else
        return FieldKind::List;
}

}  // namespace field_detail

// One declared field. The work is split in two: `compile` checks and converts the JSON value once,
// and the FieldApply it returns is run for each component built from that document, without
// touching the JSON again.
struct FieldInfo {
    std::string name;
    FieldKind kind;
    // Turns the document's value into an application, or fails with a message.
    std::function<std::optional<FieldApply>(const Json&, std::string& error)> compile;
};

// What the registry knows about one component name. Compiled templates keep plain pointers to
// these objects, so they have to outlive those templates.
class ComponentType {
public:
    std::string name;
    // Returns a new component with its constructor's values; declared fields are applied to it
    // afterwards.
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view fieldName) const;
};

// Lets the fields of a freshly registered type be declared in a chain: Field() appends one
// FieldInfo and returns the builder itself.
template <typename C>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : _type(type) {}

    // `Owner` is the component type itself or one of its bases.
    template <typename M, typename Owner>
    ComponentTypeBuilder& Field(std::string fieldName, M Owner::*member) {
        // Owner is deduced from the member pointer and may differ from C: writing &Derived::x for
        // an inherited x gives a pointer typed on the base that declares x.
        static_assert(std::is_base_of_v<Owner, C>, "the field must belong to the component or a base of it");
        using namespace field_detail;
        FieldInfo info;
        info.name = fieldName;
        info.kind = KindOf<M>();
        // The lambda outlives this call, so it takes the member pointer and the name by value. M
        // is known at compile time, so each field gets just one of the three branches below:
        // single reference, list of references, or plain value.
        info.compile = [member, fieldName](const Json& j, std::string& error) -> std::optional<FieldApply> {
            if constexpr (IsRef<M>::value) {
                using X = typename IsRef<M>::Target;
                // A null reference compiles to an application that does nothing, so the member
                // keeps the value its constructor gave it.
                if (j.is_null()) return FieldApply([](Component&, BindContext&) {});
                if (!j.is_string() || j.get<std::string>().rfind('@', 0) != 0) {
                    error = "field '" + fieldName + "' expects a node path like \"@A/B\"";
                    return std::nullopt;
                }
                // Drops the "@": "@Model/Weapon" is kept as "Model/Weapon", and "@/" as "/".
                // Whether the path leads anywhere can be told only for a built tree, so that is
                // checked in the binding.
                std::string path = j.get<std::string>().substr(1);
                return FieldApply([member, path, fieldName](Component& c, BindContext& ctx) {
                    // The binding runs later, so it holds the component through a Ref and does
                    // nothing if that has become null by then.
                    Ref<Component> owner(&c);
                    // The context is a local of the code building the node and is gone when the
                    // binding runs, hence the copy.
                    BindContext copy = ctx;
                    copy.where = {};  // the view ends with this call; the binding keeps its own string
                    ctx.deferred->push_back(
                        [owner, member, path, fieldName, copy, where = std::string(ctx.where)]() {
                            // Cast in two steps because Owner may be a base of C that is not
                            // related to Component; the way there leads through C. A null pointer
                            // stays null through both casts, so one test after them is enough.
                            auto* comp = static_cast<Owner*>(static_cast<C*>(owner.Get()));
                            if (!comp) return;
                            X* target = TargetOf<X>(ResolveNodePath(copy, path));
                            if (!target) {
                                Log::Errorf("Reference '{}' of {} does not name a suitable node: @{}",
                                            fieldName, where, path);
                                return;
                            }
                            comp->*member = Ref<X>(target);
                        });
                });
            } else if constexpr (IsRefList<M>::value) {
                using X = typename IsRefList<M>::Target;
                // Unlike a single reference, null is not accepted here; an empty array is the way
                // to write an empty list.
                if (!j.is_array()) {
                    error = "field '" + fieldName + "' expects a list of node paths";
                    return std::nullopt;
                }
                std::vector<std::string> paths;
                // All paths are checked before anything is kept: one entry that is not text
                // starting with "@" refuses the whole field.
                for (auto& e : j) {
                    if (!e.is_string() || e.get<std::string>().rfind('@', 0) != 0) {
                        error = "field '" + fieldName + "' expects a list of node paths";
                        return std::nullopt;
                    }
                    paths.push_back(e.get<std::string>().substr(1));
                }
                return FieldApply([member, paths, fieldName](Component& c, BindContext& ctx) {
                    Ref<Component> owner(&c);
                    BindContext copy = ctx;
                    copy.where = {};  // the view ends with this call; the binding keeps its own string
                    ctx.deferred->push_back(
                        [owner, member, paths, fieldName, copy, where = std::string(ctx.where)]() {
                            auto* comp = static_cast<Owner*>(static_cast<C*>(owner.Get()));
                            if (!comp) return;
                            (comp->*member).clear();
                            // A path that leads nowhere is logged but still adds an entry, so
                            // indexes match the document: for ["@A", "@Missing", "@B"] the list
                            // has three entries and B stays at index 2. The clear above removes
                            // what the constructor may have put in.
                            for (auto& p : paths) {
                                X* target = TargetOf<X>(ResolveNodePath(copy, p));
                                if (!target) {
                                    Log::Errorf("Reference '{}' of {} does not name a suitable node: @{}",
                                                fieldName, where, p);
                                }
                                (comp->*member).push_back(Ref<X>(target));
                            }
                        });
                });
            } else {
                // Plain values need no tree, so they are converted here, once per document; a
                // value of the wrong kind is therefore reported at compile time and not for each
                // instance.
                M value{};
                if (!ParseValue(j, value)) {
                    error = "field '" + fieldName + "' has a value of the wrong kind: " + j.dump();
                    return std::nullopt;
                }
                // Keeps its own copy of the value and assigns it to each component, so instances
                // do not share it.
                return FieldApply([member, value](Component& c, BindContext&) {
                    static_cast<Owner&>(static_cast<C&>(c)).*member = value;
                });
            }
        };
        _type.fields.push_back(std::move(info));
        return *this;
    }

private:
    ComponentType& _type;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // C needs a default constructor, because the factory creates it without arguments.
    template <typename C>
    ComponentTypeBuilder<C> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, C>);
        auto& type = _types[name];
        // Registering a name again replaces the earlier type and starts with no fields, so the
        // fields have to be declared again.
        type = std::make_unique<ComponentType>();
        type->name = name;
        type->factory = [] {
            auto c = std::unique_ptr<Component>(new C());
            // The passes and the type number depend on the concrete type C. They are filled in
            // here because code that receives the result sees just a Component.
            c->_passes = UpdatePassesOf<C>();
            c->_typeNumber = component_detail::TypeNumberFor<C>();
            return c;
        };
        // The builder refers to the heap object, which stays in place when further types are
        // registered.
        return ComponentTypeBuilder<C>(*type);
    }
    const ComponentType* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    // std::less<> allows a lookup by string_view without building a std::string first.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _types;
};

}  // namespace cb
