// The battle manager's projectile registry and its pools of floating numbers.
#include <algorithm>

#include "battle/level/BloodText.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelAssets.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"

namespace cb {

namespace {
constexpr float kBulletRemoveDelay = 0.3f;
constexpr float kBulletAreaMargin = 50.0f;

void RemoveBulletObject(const std::shared_ptr<BulletBase>& b) {
    if (!b) return;
    if (GameObject* obj = b->_bullet.Get()) Destroy(obj, kBulletRemoveDelay);
}
}  // namespace

void HeroLevelManager::AddBullet(std::shared_ptr<BulletBase> b) {
    if (!b || HasBullet(b.get())) return;
    _bulletIndex.emplace(b.get(), _bullets.size());
    _bullets.push_back({std::move(b), false});
    ++_liveBullets;
}

void HeroLevelManager::DestroyBullet(BulletBase* b) {
    if (!b) return;
    auto found = _bulletIndex.find(b);
    if (found == _bulletIndex.end()) return;
    BulletEntry& e = _bullets[found->second];
    _bulletIndex.erase(found);
    _destroyList.push_back(std::move(e.bullet));
    // The slot is left marked (a pass may be walking the list) and dropped by the next compaction,
    // which keeps the order of the others.
    e.retired = true;
    _bulletsCompact = true;
    --_liveBullets;
}

void HeroLevelManager::CompactBullets() {
    if (!_bulletsCompact || _bulletPassDepth > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < _bullets.size(); ++r) {
        if (_bullets[r].retired) continue;
        if (w != r) _bullets[w] = std::move(_bullets[r]);
        _bulletIndex[_bullets[w].bullet.get()] = w;
        ++w;
    }
    _bullets.resize(w);
    _bulletsCompact = false;
}

bool HeroLevelManager::HasBullet(const BulletBase* b) const {
    return b && _bulletIndex.find(b) != _bulletIndex.end();
}

bool HeroLevelManager::CheckBulletDisapare(Vec2 pos) const {
    Vec3 rt = right_top.WorldPosition();
    Vec3 lb = left_bottom.WorldPosition();
    return pos.x > rt.x + kBulletAreaMargin || pos.y > rt.y + kBulletAreaMargin ||
           pos.x < lb.x - kBulletAreaMargin || pos.y < lb.y - kBulletAreaMargin;
}

void HeroLevelManager::ClearBulltes() {
    for (BulletEntry& e : _bullets) {
        if (e.retired) continue;
        RemoveBulletObject(e.bullet);
        e.bullet.reset();
        e.retired = true;
    }
    _bulletIndex.clear();
    _liveBullets = 0;
    for (auto& b : _destroyList) RemoveBulletObject(b);
    _destroyList.clear();
    if (_bulletPassDepth > 0) {
        _bulletsCompact = true;
    } else {
        _bullets.clear();
        _bulletsCompact = false;
    }
}

void HeroLevelManager::UpdateBullets() {
    for (auto& b : _destroyList) RemoveBulletObject(b);
    _destroyList.clear();

    CompactBullets();
    ++_bulletPassDepth;
    // Index walk: bullets added during the pass are appended and reached in this pass; a bullet
    // retired during the pass keeps its slot (marked) until the pass is over, so nothing shifts.
    for (size_t i = 0; i < _bullets.size(); ++i) {
        if (_bullets[i].retired) continue;
        std::shared_ptr<BulletBase> keep = _bullets[i].bullet;  // alive through its own retirement
        keep->OnUpdate();
    }
    --_bulletPassDepth;
    CompactBullets();
}

BloodText* HeroLevelManager::CreateBloodText(std::deque<Ref<BloodText>>& pool,
                                             const std::string& templateName, bool keepAnchor) {
    while (!pool.empty()) {
        Ref<BloodText> t = pool.front();
        pool.pop_front();
        if (BloodText* text = t.Get()) return text;  // the oldest idle number still alive
    }
    GameObject* obj = LoadLevelAsset(templateName, BloodTextRoot.Get());
    if (!obj) return nullptr;
    obj->transform().SetLocalScale({1, 1, 1});
    if (!keepAnchor) obj->transform().SetLocalPosition({0, 0, 0});
    Transform* textNode = obj->transform().Find("Text");
    BloodText* text = textNode ? textNode->gameObject().GetComponent<BloodText>() : nullptr;
    if (!text) {
        Log::Errorf("Floating number template '{}' has no child \"Text\" with a BloodText", templateName);
        Destroy(obj);
        return nullptr;
    }
    return text;
}

BloodText* HeroLevelManager::CreateHitBloodText() {
    return CreateBloodText(Hit_BloodTextPool, HitBloodTextTemplate, true);
}
BloodText* HeroLevelManager::CreateCriticalBloodText() {
    return CreateBloodText(Critical_BloodTextPool, CriticalBloodTextTemplate, false);
}
BloodText* HeroLevelManager::CreateHealthBloodText() {
    return CreateBloodText(Health_BloodTextPool, HealthBloodTextTemplate, false);
}

}  // namespace cb
