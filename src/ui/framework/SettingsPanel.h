// The settings panel, opened from the home screen's gear button and from the battle's pause
// dialog: music and effect volume in steps of 10 %, the language of the texts (English / 中文,
// switched at once on every text on screen), fullscreen, and "reset progress", which asks first
// on the yes/no message panel. Every change is applied and saved at once (PlayerSettings). The
// close button (also Escape, as the panel's back button) takes the panel away.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class SText;
class Text;
class Transform;

class SettingsPanel : public Component {
public:
    static constexpr const char* kTemplate = "Window_Settings";
    static constexpr int32_t kResetQuestionText = 990812;
    static constexpr int32_t kOnText = 990809;
    static constexpr int32_t kOffText = 990810;
    static constexpr const char* kSelectedSprite = "UI_Btn_Medium";
    static constexpr const char* kUnselectedSprite = "UI_Btn_Medium_Blue";
    // The controls' paths in the template.
    static constexpr const char* kMusicDown = "Panel/Music/Btn_Down";
    static constexpr const char* kMusicUp = "Panel/Music/Btn_Up";
    static constexpr const char* kMusicValue = "Panel/Music/Txt_Value";
    static constexpr const char* kSoundDown = "Panel/Sound/Btn_Down";
    static constexpr const char* kSoundUp = "Panel/Sound/Btn_Up";
    static constexpr const char* kSoundValue = "Panel/Sound/Txt_Value";
    static constexpr const char* kEnglish = "Panel/Language/Btn_English";
    static constexpr const char* kChinese = "Panel/Language/Btn_Chinese";
    static constexpr const char* kFullscreen = "Panel/Fullscreen/Btn_Toggle";
    static constexpr const char* kFullscreenText = "Panel/Fullscreen/Btn_Toggle/Txt";
    static constexpr const char* kReset = "Panel/Btn_Reset";
    static constexpr const char* kClose = "Panel/Btn_Close";

    // A new panel over the whole screen (under `parent`, the scene's canvas when null).
    static GameObject* Open(Transform* parent = nullptr);

    // The panel's controls, as a player reaches them.
    void ChangeMusic(int steps);
    void ChangeSound(int steps);
    void ChooseLanguage(const char* language);
    void ToggleFullscreen();
    // Asks whether to start over; "yes" resets the record and enters the home screen afresh.
    void AskReset();
    void Close();

    // Redraws the values from the settings in force.
    void Refresh();

    // The open reset question, if any.
    GameObject* resetQuestion() const { return _question.Get(); }

    void Awake() override;
    // Follows a fullscreen switch made elsewhere (F11, Alt+Enter) while the panel is open.
    void Update() override;

    static void Register();

private:
    void Bind(const char* path, std::function<void(SettingsPanel&)> action);
    Ref<GameObject> _question;
    bool _shownFullscreen = false;
};

}  // namespace cb
