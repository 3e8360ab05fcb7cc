// The properties an animation track can drive, by component type name and property name.
// A clip's track names a node (relative path), a type and a property, e.g.
//   { "path": "Icon", "type": "RectTransform", "property": "anchoredPosition.x", ... }
// and the animator looks the pair up here when it binds the clip to a node.
//
// How to make a property animatable (once, next to the component's ComponentRegistry line, e.g.
// in its static Register()):
//
//   #include "platform/anim/AnimProperties.h"
//
//   auto& props = AnimProperties::Instance();
//   props.Float<Image>("Image", "fillAmount", &Image::fillAmount);          // a float member
//   props.Colour<Image>("Image", "color", &Image::color);                    // a Color member
//   props.Float<CanvasGroup>("CanvasGroup", "alpha",                         // or getter / setter
//       [](const CanvasGroup& g) { return g.alpha; },
//       [](CanvasGroup& g, float v) { g.alpha = v; });
//   props.Bool<GameObject>("GameObject", "active",
//       [](const GameObject& go) { return go.activeSelf(); },
//       [](GameObject& go, bool v) { go.SetActive(v); });
//
// `C` is the class that holds the value: GameObject (the node itself), Transform (the node's
// transform) or any Component (the node's first component of that class). Registering the same
// pair again replaces the earlier entry, so Register() functions may run more than once.
//
// Value kinds: Float (linear or stepped keys), Colour (four channels, linear or stepped) and Bool
// (always stepped). Each frame the animator reads the value with the getter and calls the setter
// only when the track's value differs, so a setter that marks layout dirty costs nothing while a
// clip holds still.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace cb {

enum class AnimValueKind { Float, Colour, Bool };

// One animatable property. The accessors take the object `locate` found on the node.
struct AnimProperty {
    std::string type;
    std::string name;
    AnimValueKind kind = AnimValueKind::Float;
    // The object on `node` that holds the value (component, transform or the node), or null.
    std::function<Object*(GameObject& node)> locate;
    std::function<float(Object&)> getFloat;
    std::function<void(Object&, float)> setFloat;
    std::function<Color(Object&)> getColour;
    std::function<void(Object&, const Color&)> setColour;
    std::function<bool(Object&)> getBool;
    std::function<void(Object&, bool)> setBool;
};

class AnimProperties {
public:
    static AnimProperties& Instance();

    template <typename C>
    void Float(std::string type, std::string name, std::function<float(const C&)> get,
               std::function<void(C&, float)> set) {
        AnimProperty p = Make<C>(std::move(type), std::move(name), AnimValueKind::Float);
        p.getFloat = [get](Object& o) { return get(static_cast<C&>(o)); };
        p.setFloat = [set](Object& o, float v) { set(static_cast<C&>(o), v); };
        Add(std::move(p));
    }
    template <typename C, typename Owner>
    void Float(std::string type, std::string name, float Owner::*member) {
        Float<C>(
            std::move(type), std::move(name), [member](const C& c) { return c.*member; },
            [member](C& c, float v) { c.*member = v; });
    }

    template <typename C>
    void Colour(std::string type, std::string name, std::function<Color(const C&)> get,
                std::function<void(C&, const Color&)> set) {
        AnimProperty p = Make<C>(std::move(type), std::move(name), AnimValueKind::Colour);
        p.getColour = [get](Object& o) { return get(static_cast<C&>(o)); };
        p.setColour = [set](Object& o, const Color& v) { set(static_cast<C&>(o), v); };
        Add(std::move(p));
    }
    template <typename C, typename Owner>
    void Colour(std::string type, std::string name, Color Owner::*member) {
        Colour<C>(
            std::move(type), std::move(name), [member](const C& c) { return c.*member; },
            [member](C& c, const Color& v) { c.*member = v; });
    }

    template <typename C>
    void Bool(std::string type, std::string name, std::function<bool(const C&)> get,
              std::function<void(C&, bool)> set) {
        AnimProperty p = Make<C>(std::move(type), std::move(name), AnimValueKind::Bool);
        p.getBool = [get](Object& o) { return get(static_cast<C&>(o)); };
        p.setBool = [set](Object& o, bool v) { set(static_cast<C&>(o), v); };
        Add(std::move(p));
    }
    template <typename C, typename Owner>
    void Bool(std::string type, std::string name, bool Owner::*member) {
        Bool<C>(
            std::move(type), std::move(name), [member](const C& c) { return c.*member; },
            [member](C& c, bool v) { c.*member = v; });
    }

    // The property, or null when nothing registered that pair.
    const AnimProperty* Find(std::string_view type, std::string_view name) const;
    // "Type.property" of every registered property, sorted (for messages and the inspector).
    std::vector<std::string> Names() const;

private:
    template <typename C>
    static AnimProperty Make(std::string type, std::string name, AnimValueKind kind) {
        static_assert(std::is_base_of_v<Object, C>,
                      "an animatable value lives on a node, transform or component");
        AnimProperty p;
        p.type = std::move(type);
        p.name = std::move(name);
        p.kind = kind;
        p.locate = [](GameObject& node) -> Object* {
            if constexpr (std::is_same_v<C, GameObject>)
                return &node;
            else if constexpr (std::is_same_v<C, Transform>)
                return &node.transform();
            else
                return node.template GetComponent<C>();
        };
        return p;
    }
    void Add(AnimProperty property);

    std::map<std::string, AnimProperty, std::less<>> _properties;  // key "Type.property"
};

// The engine's own animatable properties:
//   GameObject.active (Bool); Transform.localScale.x / .y, Transform.localRotation (Float);
//   RectTransform.anchoredPosition.x / .y, RectTransform.sizeDelta.x / .y (Float).
void RegisterCoreAnimProperties();

}  // namespace cb
