/*
 * Opens and closes the game's shared UI: fading panels, notice bars, message windows and named
 * templates. Awake finds the canvas through its tap mask, and canvasRoot is derived from that
 * mask, so both depend on it. Panel fades run as routines that keep the mask up until they finish.
 * Notice bars circulate between the screen and NoticeBarRecovery, while message windows and other
 * templates are loaded on each call. The constructor also makes the manager the battle code's
 * outlet for notices.
 */
#include "ui/framework/HeroUIManager.h"

#include <algorithm>
#include <utility>

#include "battle/level/BattleHost.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/WindowRemind.h"
#include "ui/home/Home_Main.h"

namespace cb {

namespace {
// Takes a null root, so a lookup can follow another that may have failed.
GameObject* Below(GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

HeroUIManager::HeroUIManager() {
    ClaimInstance(this);
    BattleHost& host = BattleHost::Installed();
    // The handlers look up the instance when a notice arrives and capture nothing, so a notice
    // raised after the manager is gone is dropped instead of reaching a dead object.
    host.NoticeText = [](int32_t textId) {
        if (HeroUIManager* ui = Instance()) ui->OpenNoticeBar(textId, ui->canvasRoot());
    };
    host.Notice = [](const std::string& text) {
        if (HeroUIManager* ui = Instance()) ui->OpenNoticeBar(text, ui->canvasRoot());
    };
}

void HeroUIManager::Awake() {
    // The first root named "Main Camera" holds the scene's canvas and its tap mask.
    for (GameObject* root : gameObject().world().Roots()) {
        if (root->name != "Main Camera") continue;
        tapMask = Ref<GameObject>(Below(root, kTapMaskPath));
        // The home screens sit on the same canvas (the scene cannot point across its roots).
        if (!_Home_Main) _Home_Main = Ref<GameObject>(Below(root, kHomeMainPath));
        // References that are already set are kept; only empty ones are looked up by path.
        if (!_Home_TopResourcesBar) _Home_TopResourcesBar = Ref<GameObject>(Below(root, kHomeTopBarPath));
        if (!_Home_BottomNavigationBar)
            _Home_BottomNavigationBar = Ref<GameObject>(Below(root, kHomeBottomBarPath));
        break;
    }
    // Without the mask canvasRoot returns null and TapMaskOn and TapMaskOff do nothing, so panels
    // still fade but taps are not held back.
    if (!tapMask) Log::Warningf("HeroUIManager: no tap mask at \"Main Camera/{}\"", kTapMaskPath);
}

void HeroUIManager::Init() {
    // The home screen's main page is shown first (its own Init runs here once the page exists),
    // then the bars around it.
    if (GameObject* main = _Home_Main.Get()) {
        main->SetActive(true);
        if (Home_Main* page = main->GetComponent<Home_Main>()) page->Init();
    }
    if (GameObject* top = _Home_TopResourcesBar.Get()) top->SetActive(true);
    if (GameObject* bottom = _Home_BottomNavigationBar.Get()) bottom->SetActive(true);
}

// --- Panels ---------------------------------------------------------------------------------------

void HeroUIManager::OpenPanel(GameObject* panel) {
    if (!panel) return;
    panel->SetActive(true);
    CanvasGroup* group = panel->GetComponent<CanvasGroup>();
    // A panel without a CanvasGroup appears at once, with no fade and no mask.
    if (!group) return;

    FadeIn fade;
    fade._canvasGroup = Ref<CanvasGroup>(group);
    // The current alpha and scale are taken as the resting values to fade back to, so a panel must
    // not be in mid-fade when it is opened. One at alpha 1 and scale 1 starts at 0.5 and 0.9, and
    // both reach 1 after kPanelFadeSeconds.
    fade._lastAlpha = group->alpha;
    group->alpha = fade._lastAlpha * 0.5f;
    fade._alphaChange = (fade._lastAlpha - group->alpha) / kPanelFadeSeconds;

    Transform& t = panel->transform();
    fade._rect = Ref<GameObject>(panel);
    fade._lastScale = t.localScale();
    Vec3 scale = fade._lastScale;
    scale.x *= kPanelFadeScale;
    scale.y *= kPanelFadeScale;
    t.SetLocalScale(scale);
    fade._scaleChangeX = (fade._lastScale.x - scale.x) / kPanelFadeSeconds;
    fade._scaleChangeY = (fade._lastScale.y - scale.y) / kPanelFadeSeconds;

    // The mask goes up before the routine starts and comes down when it ends, so taps cannot reach
    // a half-open panel.
    TapMaskOn();
    StartRoutine(PanelFadeIn(std::move(fade)));
}

// The fade data is taken by value because the routine outlives OpenPanel, whose local copy is gone
// by the second frame.
Routine HeroUIManager::PanelFadeIn(FadeIn fade) {
    for (;;) {
        CanvasGroup* group = fade._canvasGroup.Get();
        if (!group || !(group->alpha < fade._lastAlpha)) break;
        co_await NextFrame();
        // The group may have been destroyed while the routine was suspended, so the pointer from
        // before the wait must not be reused.
        group = fade._canvasGroup.Get();
        if (!group) break;
        // Unscaled time lets the fade run on while the game's time is slowed or stopped.
        const double dt = Time::unscaledDeltaTime();
        // Capped at the target, so a long frame cannot overshoot and the loop condition is sure to
        // end.
        group->alpha =
            static_cast<float>(std::min<double>(group->alpha + fade._alphaChange * dt, fade._lastAlpha));
        if (GameObject* panel = fade._rect.Get()) {
            Vec3 s = panel->transform().localScale();
            s.x = static_cast<float>(std::min<double>(s.x + fade._scaleChangeX * dt, fade._lastScale.x));
            s.y = static_cast<float>(std::min<double>(s.y + fade._scaleChangeY * dt, fade._lastScale.y));
            panel->transform().SetLocalScale(s);
        }
    }
    // The panel rests at its full size even when there was nothing to fade (a panel at alpha 0
    // would otherwise keep 0.9 of its size and shrink a little more on every opening).
    if (GameObject* panel = fade._rect.Get()) {
        Vec3 s = panel->transform().localScale();
        s.x = fade._lastScale.x;
        s.y = fade._lastScale.y;
        panel->transform().SetLocalScale(s);
    }
    // A group destroyed in mid-fade also ends up here, so the mask does not stay behind and block
    // the screen.
    TapMaskOff();
}

void HeroUIManager::ClosePanel(GameObject* panel) {
    if (!panel) return;
    CanvasGroup* group = panel->GetComponent<CanvasGroup>();
    // With no group there is nothing to fade, so the panel is hidden at once.
    if (!group) {
        panel->SetActive(false);
        return;
    }
    FadeOut fade;
    fade._canvasGroup = Ref<CanvasGroup>(group);
    fade.obj = Ref<GameObject>(panel);
    // Alpha and scale are remembered because the fade spoils both; PanelFadeOut puts them back for
    // the next opening.
    fade._origAlpha = group->alpha;
    fade._lastAlpha = 0;
    // The rate is negative and proportional to the starting alpha, so a panel at 0.5 takes as long
    // to vanish as one at 1.
    fade._alphaChange = (0.0 - group->alpha) / kPanelFadeSeconds;

    fade._rect = Ref<GameObject>(panel);
    fade._origScale = panel->transform().localScale();
    fade._scaleChangeX = (kPanelFadeScale * fade._origScale.x - fade._origScale.x) / kPanelFadeSeconds;
    fade._scaleChangeY = (kPanelFadeScale * fade._origScale.y - fade._origScale.y) / kPanelFadeSeconds;

    TapMaskOn();
    StartRoutine(PanelFadeOut(std::move(fade)));
}

Routine HeroUIManager::PanelFadeOut(FadeOut fade) {
    for (;;) {
        CanvasGroup* group = fade._canvasGroup.Get();
        if (!group) {
            TapMaskOff();
            co_return;
        }
        if (!(group->alpha > fade._lastAlpha)) break;
        co_await NextFrame();
        group = fade._canvasGroup.Get();
        // Back at the top of the loop the lost group is noticed, the mask lifted and the routine
        // ended.
        if (!group) continue;
        const double dt = Time::unscaledDeltaTime();
        // Not clamped: the last step may pass below 0, which ends the loop, and the alpha is
        // rewritten after it.
        group->alpha = static_cast<float>(group->alpha + fade._alphaChange * dt);
        if (GameObject* panel = fade._rect.Get()) {
            Vec3 s = panel->transform().localScale();
            s.x = static_cast<float>(s.x + fade._scaleChangeX * dt);
            s.y = static_cast<float>(s.y + fade._scaleChangeY * dt);
            panel->transform().SetLocalScale(s);
        }
    }
    // Hidden first and restored afterwards, so the full-size panel does not reappear. Without the
    // restore the next OpenPanel would take alpha 0 and the shrunken scale as its resting values.
    if (GameObject* panel = fade.obj.Get()) panel->SetActive(false);
    TapMaskOff();
    if (CanvasGroup* group = fade._canvasGroup.Get()) group->alpha = fade._origAlpha;
    if (GameObject* panel = fade._rect.Get()) panel->transform().SetLocalScale(fade._origScale);
}

Transform* HeroUIManager::canvasRoot() const {
    GameObject* mask = tapMask.Get();
    // The canvas is the mask's parent, so the mask must stay a direct child of it.
    return mask ? mask->transform().parent() : nullptr;
}

void HeroUIManager::TapMaskOn() {
    GameObject* mask = tapMask.Get();
    if (!mask) return;
    // Screens and windows opened since are later children of the canvas: the mask goes back on
    // top of them so that it swallows every tap.
    mask->transform().SetAsLastSibling();
    mask->SetActive(true);
}

void HeroUIManager::TapMaskOff() {
    if (GameObject* mask = tapMask.Get()) mask->SetActive(false);
}

// --- Notice bars ----------------------------------------------------------------------------------

GameObject* HeroUIManager::TakeNoticeBar(Transform* parent) {
    // The bar that has waited longest is reused first, and a new one is loaded only when the queue
    // holds no living bar.
    GameObject* bar = nullptr;
    while (!bar && !NoticeBarRecovery.empty()) {
        bar = NoticeBarRecovery.front().Get();  // a bar destroyed meanwhile is skipped
        NoticeBarRecovery.pop_front();
    }
    if (!bar) bar = LoadCommonUI("Window_Remind", parent);
    if (!bar) return nullptr;
    // A reused bar may still sit below the parent of its last notice. With a null parent it stays
    // where it is.
    if (parent && bar->transform().parent() != parent) bar->transform().SetParent(parent, false);
    bar->transform().SetLocalScale({1, 1, 1});
    if (auto* remind = bar->GetComponent<WindowRemind>()) {
        // The bar holds a Ref to the manager, so a bar that closes after the manager is gone does
        // nothing. This hook is the way a finished bar gets back into NoticeBarRecovery.
        Ref<HeroUIManager> self(this);
        remind->Close = [self](GameObject* b) {
            if (HeroUIManager* m = self.Get()) m->CloseNoticeBar(b);
        };
    }
    return bar;
}

void HeroUIManager::RunNoticeBar(GameObject* bar) {
    if (auto* remind = bar->GetComponent<WindowRemind>())
        remind->Run();
    else
        Log::Error("Window_Remind has no WindowRemind");
}

void HeroUIManager::OpenNoticeBar(int32_t textId, Transform* parent) {
    GameObject* bar = TakeNoticeBar(parent);
    if (!bar) return;
    GameObject* txt = Below(bar, kNoticeText);
    // SText is given the id itself, while a plain Text needs the finished string. Without a data
    // manager the id is shown, so text 103 appears as "103".
    if (SText* s = txt ? txt->GetComponent<SText>() : nullptr)
        s->SetText(textId);
    else if (Text* t = txt ? txt->GetComponent<Text>() : nullptr) {
        const HeroDataManager* dm = HeroDataManager::Instance();
        t->text = dm ? dm->GetCurText(textId) : std::to_string(textId);
    }
    RunNoticeBar(bar);
}

void HeroUIManager::OpenNoticeBar(const std::string& text, Transform* parent) {
    GameObject* bar = TakeNoticeBar(parent);
    if (!bar) return;
    GameObject* txt = Below(bar, kNoticeText);
    // The string is final text and not a table id, so it goes in through SetLiteral.
    if (SText* s = txt ? txt->GetComponent<SText>() : nullptr)
        s->SetLiteral(text);
    else if (Text* t = txt ? txt->GetComponent<Text>() : nullptr)
        t->text = text;
    RunNoticeBar(bar);
}

void HeroUIManager::CloseNoticeBar(GameObject* bar) {
    // The bar is queued for reuse and neither hidden nor destroyed here.
    if (bar) NoticeBarRecovery.push_back(Ref<GameObject>(bar));
}

// --- Message panel and templates ------------------------------------------------------------------

GameObject* HeroUIManager::OpenMessagePannel(int32_t textId, Transform* parent, WindowAction closeAction,
                                             WindowAction confirmAction) {
    GameObject* window = LoadCommonUI("Window_Message", parent);
    if (!window) return nullptr;
    if (parent && window->transform().parent() != parent) window->transform().SetParent(parent, false);
    window->transform().SetLocalScale({1, 1, 1});

    if (GameObject* desc = Below(window, kMessageText)) {
        if (SText* s = desc->GetComponent<SText>())
            s->SetText(textId);
        else
            Log::Error("Window_Message: Txt_Desc is not an SText");
    }
    // The handlers keep a Ref, so an action receives null if the window was destroyed in the
    // meantime.
    Ref<GameObject> windowRef(window);
    auto hook = [&windowRef](GameObject* node, WindowAction action) {
        Button* button = node ? node->GetComponent<Button>() : nullptr;
        if (!button) {
            Log::Error("Window_Message: a button is missing");
            return;
        }
        // Leaves this call's handler as the button's only one.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([windowRef, action = std::move(action)] {
            if (HeroSoundManager* sound = HeroSoundManager::Instance()) sound->PlaySoundEffects(kDecideSound);
            // The handler does not close the window: the action receives it and has to do so. With
            // an empty action the button only plays its sound.
            if (action) action(windowRef.Get());
        });
    };
    hook(Below(window, kMessageNoButton), std::move(closeAction));
    hook(Below(window, kMessageYesButton), std::move(confirmAction));
    return window;
}

GameObject* HeroUIManager::OpenUI(std::string_view name, Transform* parent) {
    GameObject* ui = LoadCommonUI(name, parent);
    if (!ui) return nullptr;
    // The template may be stored inactive, so it is activated here; a caller that wants it hidden
    // has to hide it afterwards.
    ui->SetActive(true);
    // The loader is already given the parent; this moves the node only if it ended up elsewhere.
    // The scale is then set to 1, whatever the template had.
    if (parent && ui->transform().parent() != parent) ui->transform().SetParent(parent, false);
    ui->transform().SetLocalScale({1, 1, 1});
    return ui;
}

GameObject* HeroUIManager::LoadCommonUI(std::string_view name, Transform* parent) {
    // Through the resource manager once the archive is open; straight from the engine's templates
    // otherwise (tools and tests that read the content folder).
    if (ResourceManager* rm = ResourceManager::Instance(); rm && rm->ab)
        return rm->LoadCommonUI(name, parent);
    Engine* engine = Engine::Current();
    GameObject* ui = engine ? engine->Instantiate(name, parent) : nullptr;
    if (!ui) Log::Error("path:" + std::string(name) + " null object");
    return ui;
}

void HeroUIManager::Register() {
    // The registered fields can be filled from scene data; Awake looks up those left empty.
    ComponentRegistry::Instance()
        .Register<HeroUIManager>("HeroUIManager")
        .Field("_Home_Main", &HeroUIManager::_Home_Main)
        .Field("_Home_TopResourcesBar", &HeroUIManager::_Home_TopResourcesBar)
        .Field("_Home_BottomNavigationBar", &HeroUIManager::_Home_BottomNavigationBar);
}

}  // namespace cb
