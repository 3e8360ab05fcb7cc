/*
 * Lends out floating numbers and takes them back for reuse. Show gets a number from Take, gives it
 * a Recovery that returns it to the same slot, and starts it with Set. The pool array lives behind
 * a shared pointer so that those callbacks can watch it without owning it.
 */
#include "battle/level/FloatingNumberPools.h"

#include "battle/level/BloodText.h"
#include "battle/level/LevelAssets.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace cb {

FloatingNumberPools::FloatingNumberPools() : _pools(std::make_shared<std::array<Pool, 3>>()) {}

// A kind outside the enum's cases shares the hit pool, so the index always fits the array of
// three.
size_t FloatingNumberPools::Slot(BloodTextKind kind) {
    switch (kind) {
        case BloodTextKind::Critical:
            return 1;
        case BloodTextKind::Health:
            return 2;
        case BloodTextKind::Hit:
        default:
            return 0;
    }
}

size_t FloatingNumberPools::IdleCount(BloodTextKind kind) const {
    return (*_pools)[Slot(kind)].size();
}

void FloatingNumberPools::Release(BloodTextKind kind, BloodText& text) {
    (*_pools)[Slot(kind)].push_back(Ref<BloodText>(&text));
}

BloodText* FloatingNumberPools::Take(BloodTextKind kind, const std::string& templateName, Transform* root) {
    Pool& pool = (*_pools)[Slot(kind)];
    // Entries whose number has been destroyed are dropped on the way.
    while (!pool.empty()) {
        Ref<BloodText> t = pool.front();
        pool.pop_front();
        if (BloodText* text = t.Get()) return text;  // the oldest idle number still alive
    }
    GameObject* obj = LoadLevelAsset(templateName, root);
    if (!obj) return nullptr;
    obj->transform().SetLocalScale({1, 1, 1});
    if (Slot(kind) != Slot(BloodTextKind::Hit)) obj->transform().SetLocalPosition({0, 0, 0});
    Transform* textNode = obj->transform().Find("Text");
    BloodText* text = textNode ? textNode->gameObject().GetComponent<BloodText>() : nullptr;
    if (!text) {
        Log::Errorf("Floating number template '{}' has no child \"Text\" with a BloodText", templateName);
        // An instance that cannot show a number is removed, not left below the root.
        Destroy(obj);
        return nullptr;
    }
    return text;
}

void FloatingNumberPools::Show(BloodTextKind kind, const std::string& templateName, Transform* root,
                               Vec3 position, int32_t amount) {
    BloodText* text = Take(kind, templateName, root);
    if (!text) return;
    // Held weakly, so a number finishing after the pools are gone finds no pool, and its callback
    // does not keep them alive.
    std::weak_ptr<std::array<Pool, 3>> pools = _pools;
    const size_t slot = Slot(kind);
    // Set on every showing and before Set starts the number, so each run ends in the slot it was
    // taken for.
    text->Recovery = [pools, slot](BloodText& t) {
        if (auto alive = pools.lock()) (*alive)[slot].push_back(Ref<BloodText>(&t));
    };
    text->Set(position.xy(), amount);
}

}  // namespace cb
