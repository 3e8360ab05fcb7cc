/*
 * Runs the settings panel as a view over PlayerSettings. Awake binds each button to an action; an
 * action that changes a setting passes it to PlayerSettings, and Refresh then reads the values
 * back, so the panel shows what was really stored. The one value it remembers is the fullscreen
 * state last drawn, which Update compares with the current one. Resetting progress first asks
 * through a separate message panel, which the settings panel tracks and removes when it closes.
 */
#include "ui/framework/SettingsPanel.h"

#include <cmath>
#include <functional>
#include <string>

#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "record/PlayerSettings.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/ProgressReset.h"
#include "ui/framework/SText.h"

namespace cb {

namespace {
GameObject* Below(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
void PlayDecide() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
}
// Rounds to the nearest whole percent where a plain cast would cut off: 0.456 becomes 45.6 and
// shows as "46%", not "45%".
std::string Percent(float volume) {
    return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%";
}
void SetText(GameObject& root, std::string_view path, const std::string& s) {
    if (GameObject* n = Below(root, path))
        if (Text* t = n->GetComponent<Text>()) t->text = s;
}
void ShowChosen(GameObject& root, std::string_view path, bool chosen) {
    if (GameObject* n = Below(root, path))
        if (UiImage* image = n->GetComponent<UiImage>())
            image->sprite = chosen ? SettingsPanel::kSelectedSprite : SettingsPanel::kUnselectedSprite;
}
}  // namespace

GameObject* SettingsPanel::Open(Transform* parent) {
    HeroUIManager* ui = HeroUIManager::Instance();
    if (!ui) {
        Log::Warning("Settings: there is no panel manager to open the settings with");
        return nullptr;
    }
    // Without a parent the panel goes on the scene's canvas.
    GameObject* panel = ui->OpenUI(kTemplate, parent ? parent : ui->canvasRoot());
    if (panel)
        if (SettingsPanel* p = panel->GetComponent<SettingsPanel>()) p->Refresh();
    return panel;
}

// A missing button is logged and skipped, so the remaining ones are still bound.
void SettingsPanel::Bind(const char* path, std::function<void(SettingsPanel&)> action) {
    GameObject* node = Below(gameObject(), path);
    Button* button = node ? node->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::Warningf("Settings: no button at {}", path);
        return;
    }
    Ref<SettingsPanel> me(this);
    // The listener holds a Ref instead of `this` and looks the panel up at each click, so the
    // action is left out when the panel is gone.
    button->onClick.AddListener([me, action] {
        PlayDecide();
        if (SettingsPanel* panel = me.Get()) action(*panel);
    });
}

void SettingsPanel::Awake() {
    Bind(kMusicDown, [](SettingsPanel& p) { p.ChangeMusic(-1); });
    Bind(kMusicUp, [](SettingsPanel& p) { p.ChangeMusic(1); });
    Bind(kSoundDown, [](SettingsPanel& p) { p.ChangeSound(-1); });
    Bind(kSoundUp, [](SettingsPanel& p) { p.ChangeSound(1); });
    Bind(kEnglish, [](SettingsPanel& p) { p.ChooseLanguage("en"); });
    Bind(kChinese, [](SettingsPanel& p) { p.ChooseLanguage("zh"); });
    Bind(kFullscreen, [](SettingsPanel& p) { p.ToggleFullscreen(); });
    Bind(kReset, [](SettingsPanel& p) { p.AskReset(); });
    Bind(kClose, [](SettingsPanel& p) { p.Close(); });
    Refresh();
}

void SettingsPanel::Refresh() {
    PlayerSettings* settings = PlayerSettings::Instance();
    GameObject& self = gameObject();
    // With no PlayerSettings the panel shows the defaults of a fresh Settings.
    const Settings shown = settings ? settings->effective : Settings{};
    SetText(self, kMusicValue, Percent(shown.musicVolume));
    SetText(self, kSoundValue, Percent(shown.soundVolume));
    const HeroDataManager* data = HeroDataManager::Instance();
    // The language marks follow the text table in use, not the stored setting; without a data
    // manager English is marked.
    const bool chinese = data && data->UsesChineseText();
    ShowChosen(self, kEnglish, !chinese);
    ShowChosen(self, kChinese, chinese);
    if (GameObject* n = Below(self, kFullscreenText))
        if (SText* t = n->GetComponent<SText>()) t->SetText(shown.fullscreen ? kOnText : kOffText);
    ShowChosen(self, kFullscreen, shown.fullscreen);
    // Stored on every redraw, so one change of the fullscreen state makes Update refresh once and
    // not on every frame.
    _shownFullscreen = shown.fullscreen;
}

// Catches a fullscreen change made outside this panel. The volumes and the language are not
// watched here; they are redrawn by the next Refresh.
void SettingsPanel::Update() {
    if (PlayerSettings* s = PlayerSettings::Instance())
        if (s->effective.fullscreen != _shownFullscreen) Refresh();
}

void SettingsPanel::ChangeMusic(int steps) {
    // Steps count from the effective volume, the same value Refresh displays.
    if (PlayerSettings* s = PlayerSettings::Instance())
        s->SetMusicVolume(PlayerSettings::StepVolume(s->effective.musicVolume, steps));
    Refresh();
}

void SettingsPanel::ChangeSound(int steps) {
    if (PlayerSettings* s = PlayerSettings::Instance())
        s->SetSoundVolume(PlayerSettings::StepVolume(s->effective.soundVolume, steps));
    Refresh();
}

void SettingsPanel::ChooseLanguage(const char* language) {
    if (PlayerSettings* s = PlayerSettings::Instance()) s->SetLanguage(language);
    Refresh();
}

void SettingsPanel::ToggleFullscreen() {
    // The new state is the opposite of the effective one, so a click reverses what is in force
    // now, even if Update has not redrawn it yet.
    if (PlayerSettings* s = PlayerSettings::Instance()) s->SetFullscreen(!s->effective.fullscreen);
    Refresh();
}

void SettingsPanel::AskReset() {
    HeroUIManager* ui = HeroUIManager::Instance();
    // One question at a time: while _question refers to a message panel, another click on reset
    // does nothing.
    if (!ui || _question) return;
    Ref<SettingsPanel> me(this);
    auto no = [me](GameObject* window) {
        if (window) Destroy(window);
        // Clearing the reference lets the player ask again after a no.
        if (SettingsPanel* p = me.Get()) p->_question = {};
    };
    auto yes = [me](GameObject* window) {
        if (window) Destroy(window);
        // From here on the panel may be gone, so the step after it is a free function and uses
        // nothing of the panel.
        if (SettingsPanel* p = me.Get()) p->Close();
        // Comes last because it goes back to the start scene. It runs even if the settings panel
        // disappeared while the question was open.
        ResetProgressAndGoHome();
    };
    // The question sits under the canvas root, not under this panel, so destroying the panel does
    // not take it along.
    _question = Ref<GameObject>(ui->OpenMessagePannel(kResetQuestionText, ui->canvasRoot(), no, yes));
}

void SettingsPanel::Close() {
    // An open question has to go too, or it would stay on screen and its yes button could still
    // reset the progress.
    if (GameObject* q = _question.Get()) Destroy(q);
    _question = {};
    Destroy(&gameObject());
}

void SettingsPanel::Register() {
    ComponentRegistry::Instance().Register<SettingsPanel>("SettingsPanel");
}

}  // namespace cb
