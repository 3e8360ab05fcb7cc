/*
 * Starts named sounds and recycles their objects. A play request must pass Filter, then gets a
 * resting object from SoundPool or a new instance, and is entered in SoundPlayingList. Update ages
 * those entries and hands the ones that have run their clip's length to RecoverySE, which pools or
 * destroys the object. An end-of-frame hook, held from OnEnable to OnDisable, empties Filter, and
 * the stored frame number does the same if the hook has not run.
 */
#include "presentation/HeroSoundManager.h"

#include <algorithm>

#include "platform/app/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

// OnDisable zeroes both fields, so the hook is removed here only if it is still registered.
HeroSoundManager::~HeroSoundManager() {
    if (_hookEngine && _endOfFrameHook) _hookEngine->RemoveStageHook(_endOfFrameHook);
}

void HeroSoundManager::OnEnable() {
    // After every frame the filter starts afresh.
    if (Engine* engine = Engine::Current(); engine && !_endOfFrameHook) {
        // The hook holds a Ref rather than a bare this, so a call after the manager has gone does
        // nothing.
        Ref<HeroSoundManager> self(this);
        _hookEngine = engine;
        _endOfFrameHook = engine->AddStageHook(FrameStage::EndOfFrame, [self] {
            if (HeroSoundManager* me = self.Get()) me->ClearFilter();
        });
    }
}

void HeroSoundManager::OnDisable() {
    if (_hookEngine && _endOfFrameHook) _hookEngine->RemoveStageHook(_endOfFrameHook);
    _hookEngine = nullptr;
    // An id of 0 means no hook; OnEnable adds one only in that state, so enabling again registers
    // it afresh.
    _endOfFrameHook = 0;
    ClearFilter();
}

void HeroSoundManager::ClearFilter() {
    Filter.clear();
    _filterFrame = Time::frameCount();
}

void HeroSoundManager::PlaySoundEffects(const std::string& name, bool isLoop) {
    if (name.empty()) return;
    // Requests of a later frame never meet this frame's filter, even without the end-of-frame pass.
    if (_filterFrame != Time::frameCount()) ClearFilter();
    if (std::find(Filter.begin(), Filter.end(), name) != Filter.end()) return;

    GameObject* se = TakeFromPool(name);
    if (!se) se = InstanceSound(name);
    if (!se) return;

    se->SetActive(true);
    SoundPlayingList.push_back(SoundEffects{0.0f, name, Ref<GameObject>(se)});
    if (AudioSource* source = se->GetComponentInChildren<AudioSource>()) {
        // Set on every play, because a pooled object still carries the loop flag of its last use.
        source->loop = isLoop;
        source->Play();
    }
    // Reached only when an object was obtained, so a name that could not be started does not enter
    // the filter.
    Filter.push_back(name);
}

GameObject* HeroSoundManager::TakeFromPool(const std::string& name) {
    auto it = SoundPool.find(name);
    if (it == SoundPool.end()) return nullptr;
    auto& queue = it->second;
    while (!queue.empty()) {
        GameObject* se = queue.front().Get();
        queue.pop_front();
        if (se && !se->destroyRequested()) return se;  // gone ones are skipped
    }
    return nullptr;
}

GameObject* HeroSoundManager::InstanceSound(const std::string& name) {
    // Asking first keeps a name the archive does not hold silent (instancing would log it).
    Engine* engine = Engine::Current();
    if (!engine || !engine->templates.Has(name)) return nullptr;
    return engine->Instantiate(name, &transform());
}

void HeroSoundManager::Update() {
    const float dt = Time::deltaTime();
    std::vector<SoundEffects> finished;
    std::vector<SoundEffects> playing;
    playing.reserve(SoundPlayingList.size());
    for (SoundEffects& effect : SoundPlayingList) {
        effect.totalTime += dt;
        GameObject* se = effect.se.Get();
        if (!se) continue;  // destroyed by someone else: nothing to take back
        AudioSource* source = se->GetComponentInChildren<AudioSource>(true);
        // With a 0.5 s clip and 0.2 s frames the total goes 0.2, 0.4, 0.6, and the third pass
        // finishes it. Without a source the length is 0 and the effect finishes at its first pass.
        // The loop flag is not consulted, so a looping effect also ends after one clip length.
        const double length = source ? source->clipLength() : 0.0;
        (effect.totalTime >= length ? finished : playing).push_back(std::move(effect));
    }
    // Removal after the pass.
    SoundPlayingList = std::move(playing);
    for (const SoundEffects& effect : finished)
        if (GameObject* se = effect.se.Get()) RecoverySE(effect.name, se);
}

void HeroSoundManager::RecoverySE(const std::string& name, GameObject* se) {
    auto& queue = SoundPool[name];
    // Drop entries whose objects have gone (a scene change, say) before counting.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [](const Ref<GameObject>& r) { return !r; }),
                queue.end());
    // With four waiting, this object becomes the fifth; with five waiting, it is destroyed.
    if (queue.size() < kMaxPooledPerName) {
        // Resting objects are inactive: a source still sounding (a looping one) falls silent.
        se->SetActive(false);
        queue.push_back(Ref<GameObject>(se));
    } else {
        Destroy(se);
    }
}

size_t HeroSoundManager::PooledCount(const std::string& name) const {
    auto it = SoundPool.find(name);
    if (it == SoundPool.end()) return 0;
    // References to destroyed objects can stay queued until the next take or recovery, so only
    // live ones count.
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const Ref<GameObject>& r) { return bool(r); }));
}

size_t HeroSoundManager::PlayingCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(SoundPlayingList.begin(), SoundPlayingList.end(),
                                             [&](const SoundEffects& e) { return e.name == name && e.se; }));
}

void HeroSoundManager::Register() {
    ComponentRegistry::Instance().Register<HeroSoundManager>("HeroSoundManager");
}

}  // namespace cb
