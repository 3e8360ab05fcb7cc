// Base of every area of the battle screen (top bar, preparation area, shop window, dialogs): a
// plain object the screen controller owns, holding the area's root node. The screen shows and
// hides its areas, steps the ones that need it once per frame and refreshes them when the battle's
// data change. A concrete area finds its child nodes in Init, which runs once when the area is
// created, with `root` already set.
//
//   auto top = UIAreaBase::Create<Battle_TopArea>(topNode);
#pragma once

#include <any>
#include <memory>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class UIAreaBase {
public:
    virtual ~UIAreaBase() = default;

    // Makes the area on `root` and runs its Init.
    template <typename Area, typename... Args>
    static std::unique_ptr<Area> Create(GameObject* root, Args&&... args) {
        static_assert(std::is_base_of_v<UIAreaBase, Area>);
        auto area = std::make_unique<Area>(std::forward<Args>(args)...);
        UIAreaBase& base = *area;
        base.root = Ref<GameObject>(root);
        base.Init();
        return area;
    }

    // Deactivates the root.
    virtual void Hide();
    // Activates the root; what `o` means is up to each area (the base ignores it).
    virtual void Show(const std::any& o = {});
    // Once per frame, for the areas whose screen steps them.
    virtual void OnUpdate() {}
    // The battle's data changed.
    virtual void Refresh() {}

    Ref<GameObject> root;

protected:
    // Runs once at creation, on the concrete area.
    virtual void Init() {}
};

}  // namespace cb
