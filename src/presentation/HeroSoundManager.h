// Plays short sound effects by name; one manager per scene, reached through Instance(). Each
// effect is a sound object instanced from the template of the same name (an AudioSource with its
// clip); when its clip has run out the object goes back to a pool of that name (at most 5 are kept,
// further ones are destroyed) and is reused by the next play.
//
// One name starts at most once per game frame however many callers ask (many bullets hitting in
// one frame make one hit sound). Timing runs on game time, so it is the same with and without an
// audio device and a headless run is reproducible. A name with no template is ignored silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/SingleInstance.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Engine;

// One effect that is playing now.
struct SoundEffects {
    float totalTime = 0;  // seconds since it started
    std::string name;
    Ref<GameObject> se;  // the sound object
};

class HeroSoundManager : public Component, public SingleInstance<HeroSoundManager> {
public:
    static constexpr size_t kMaxPooledPerName = 5;

    HeroSoundManager() { ClaimInstance(this); }
    ~HeroSoundManager() override;

    std::map<std::string, std::deque<Ref<GameObject>>> SoundPool;  // finished objects by name, oldest first
    std::vector<SoundEffects> SoundPlayingList;
    std::vector<std::string> Filter;  // names started in the current frame

    // Starts the effect unless it was already started in this frame. Every caller passes false.
    void PlaySoundEffects(const std::string& name, bool isLoop = false);

    // Objects waiting in the pool of `name`.
    size_t PooledCount(const std::string& name) const;
    // Effects of `name` playing now.
    size_t PlayingCount(const std::string& name) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register();

private:
    void RecoverySE(const std::string& name, GameObject* se);
    GameObject* TakeFromPool(const std::string& name);
    GameObject* InstanceSound(const std::string& name);
    void ClearFilter();

    uint64_t _filterFrame = 0;  // frame the filter belongs to
    Engine* _hookEngine = nullptr;
    int _endOfFrameHook = 0;
};

}  // namespace cb
