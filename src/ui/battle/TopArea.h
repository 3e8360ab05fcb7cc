// The battle screen's top bar: the pause button, the wave ("Wave 2/5"), the countdown of the wave
// in whole seconds and the battle gold. Under ten seconds the countdown turns red and pulses (the
// clip "Battle_Main_Time_Change" on its animator) with a tick each second; at ten and above it
// keeps the colour the template gave it.
//
// Nodes below the root: "PauseBtn" (Button), "Wave/Txt_Wave" (SText, text 103), "Time/Txt_Time"
// (Text with a UiAnimator and an AudioSource), "Currency/Txt_Value" (Text).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class AudioSource;
class Button;
class SText;
class Text;
class UiAnimator;

class TopArea : public UIAreaBase {
public:
    static constexpr const char* kPauseButton = "PauseBtn";
    static constexpr const char* kWaveText = "Wave/Txt_Wave";
    static constexpr const char* kTimeText = "Time/Txt_Time";
    static constexpr const char* kGoldText = "Currency/Txt_Value";
    static constexpr const char* kTimeChangeClip = "Battle_Main_Time_Change";
    static constexpr int32_t kWaveTextId = 103;
    // The last seconds of a wave, counted down in red.
    static constexpr int64_t kLastSeconds = 9;

    Ref<Button> pauseBtn;
    Ref<SText> Wave;
    Ref<Text> ColdDown;
    Ref<Text> Gold;
    Ref<UiAnimator> _animator;
    Ref<AudioSource> _audio;
    int64_t _lastSec = 9999;
    Color _color = Color::White();

    // Seconds left in the wave.
    void UpdateColdDown(int64_t sec);
    // "Wave <wave>/<max>" in the current language.
    void UpdateWave(int32_t wave, int32_t max);
    void UpdateGold(int32_t gold);

protected:
    void Init() override;
};

}  // namespace cb
