/*
 * Connects the battle's top bar to its template nodes and keeps the wave, countdown and gold
 * readouts current. Init must run before the updates: it resolves the nodes, takes over the pause
 * button and remembers the countdown's resting colour. The update calls then write straight into
 * the found nodes and skip one that is absent.
 */
#include "ui/battle/TopArea.h"

#include <string>

#include "app/HeroGameEvents.h"
#include "platform/anim/UiAnimator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"

namespace cb {

namespace {
// Logs a missing node or component and returns an empty Ref, so callers test the Ref before using
// it.
template <typename C>
Ref<C> Below(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    C* c = t ? t->gameObject().GetComponent<C>() : nullptr;
    if (!c) Log::Errorf("TopArea: {} is missing", path);
    return Ref<C>(c);
}
}  // namespace

void TopArea::Init() {
    GameObject* node = root.Get();
    if (!node) {
        Log::Error("TopArea: the top bar has no root");
        return;
    }
    pauseBtn = Below<Button>(*node, kPauseButton);
    Wave = Below<SText>(*node, kWaveText);
    ColdDown = Below<Text>(*node, kTimeText);
    Gold = Below<Text>(*node, kGoldText);
    if (Text* time = ColdDown.Get()) {
        _animator = Ref<UiAnimator>(time->gameObject().GetComponent<UiAnimator>());
        _audio = Ref<AudioSource>(time->gameObject().GetComponent<AudioSource>());
    }

    if (Button* button = pauseBtn.Get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([] {
            if (HeroSoundManager* sound = HeroSoundManager::Instance())
                sound->PlaySoundEffects(HeroUIManager::kDecideSound);
            HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
        });
    }
    if (SText* wave = Wave.Get()) wave->SetText(kWaveTextId, {""});
    if (Text* time = ColdDown.Get()) {
        time->text = "0";
        // Must be read before the clip first plays, because UpdateColdDown puts this colour back
        // when the countdown leaves its last seconds.
        _color = time->color;
    }
    if (Text* gold = Gold.Get()) gold->text = "0";
    if (UiAnimator* animator = _animator.Get()) animator->speed = -1;
}

void TopArea::UpdateColdDown(int64_t sec) {
    // Repeated calls within one second must not restart the clip or the tick. Going from 10 to 9
    // enables the animator, plays the clip from its start and sounds the tick; a new wave's 30
    // switches the animator off and restores the colour.
    if (sec != _lastSec) {
        _lastSec = sec;
        if (sec > kLastSeconds) {
            // The animator goes off before the colour is written, so that the clip cannot paint
            // over it.
            if (UiAnimator* animator = _animator.Get()) animator->SetEnabled(false);
            if (Text* time = ColdDown.Get()) time->color = _color;
        } else {
            if (UiAnimator* animator = _animator.Get()) {
                animator->SetEnabled(true);
                animator->speed = 1;
                animator->Play(kTimeChangeClip, 0.0f);
            }
            if (AudioSource* audio = _audio.Get()) audio->Play();
        }
    }
    if (Text* time = ColdDown.Get()) time->text = std::to_string(sec);
}

void TopArea::UpdateWave(int32_t wave, int32_t max) {
    if (SText* text = Wave.Get())
        text->SetText(kWaveTextId, {std::to_string(wave) + "/" + std::to_string(max)});
}

void TopArea::UpdateGold(int32_t gold) {
    if (Text* text = Gold.Get()) text->text = std::to_string(gold);
}

}  // namespace cb
