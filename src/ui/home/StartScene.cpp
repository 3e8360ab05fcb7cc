/*
 * Drives the home screen from its first frame to the start of a battle. Awake finds the child
 * nodes by path and wires the navigation buttons; Update then waits for the hero to become active
 * and starts HeroEntrance once. BattleStart checks the energy and starts Warp, whose last act is
 * EnterBattle, where the energy is paid and the scene load requested. Both routines wait on the
 * "step" states of the two animators, and the tap mask stays on until those waits are over.
 */
#include "ui/home/StartScene.h"

#include <algorithm>

#include "app/Const.h"
#include "config/HeroDataManager.h"
#include "platform/anim/UiAnimator.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/ScreenHost.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;
void SetStep(const Ref<UiAnimator>& animator, int step) {
    if (UiAnimator* a = animator.Get()) a->SetInteger(StartScene::kStepParameter, step);
}
// The state a "step" has led to has played to its end (an absent animator holds nothing up).
bool StepDone(const Ref<UiAnimator>& animator) {
    // An animator on an inactive node also counts as done. Otherwise the waiting loops of
    // HeroEntrance and Warp would hang on it and never reach TapMaskOff.
    const UiAnimator* a = animator.Get();
    return !a || !a->gameObject().activeInHierarchy() || a->normalizedTime() >= 1;
}
}  // namespace

void StartScene::Awake() {
    GameObject& self = gameObject();
    home_Support = Ref<GameObject>(Below(self, kSupportPage));
    SetShown(home_Support, false);
    navi_FightBtn = Ref<GameObject>(Below(self, kFightButton));
    navi_SupporttBtn = Ref<GameObject>(Below(self, kSupportButton));
    const std::array<Ref<GameObject>*, 2> buttons{&navi_FightBtn, &navi_SupporttBtn};
    for (size_t i = 0; i < buttons.size(); ++i) {
        GameObject* b = buttons[i]->Get();
        if (!b) continue;
        SelectSign[i] = Ref<GameObject>(Below(*b, "Selected"));
        NoSelectSign[i] = Ref<GameObject>(Below(*b, "NotSelected"));
        if (Button* button = b->GetComponent<Button>()) {
            // The listener holds a Ref and tests it on each click instead of capturing a bare
            // this, so a click that outlives the component does nothing to it.
            Ref<StartScene> me(this);
            // The index doubles as the enum value, so the order of the buttons array must match
            // Buttons: 0 is Fight, 1 is Support. ShowSigns uses the same number to index both sign
            // arrays.
            const Buttons value = static_cast<Buttons>(i);
            button->onClick.AddListener([me, value] {
                PlayDecide();
                if (StartScene* s = me.Get()) s->NaviButtonOn(value);
            });
        }
    }
    // No support page in this scene: no button leading to it, and the fight button alone in the
    // middle of the bar.
    if (!home_Support) {
        SetShown(navi_SupporttBtn, false);
        if (GameObject* fight = navi_FightBtn.Get())
            if (RectTransform* rt = fight->GetComponent<RectTransform>()) rt->anchoredPosition.x = 0;
    }
    // The signs are set directly because NaviButtonOn returns at once for the page already
    // selected, and curNaviSelected starts as Fight.
    ShowSigns(Buttons::Fight, true);
    ShowSigns(Buttons::Support, false);
    curNaviSelected = Buttons::Fight;
    roleHero = Ref<GameObject>(Below(self, kHero));
    roleMask = Ref<GameObject>(Below(self, kHeroMask));
    battleUI = Ref<UiAnimator>(self.GetComponent<UiAnimator>());
    // The hero figure plays its own clips; the figure of the main page may come without them.
    if (GameObject* hero = roleHero.Get()) {
        UiAnimator* animator = hero->GetComponent<UiAnimator>();
        if (!animator) {
            animator = hero->AddComponent<UiAnimator>();
            animator->SetController(kHeroController);
        }
        roleAnimator = Ref<UiAnimator>(animator);
    }
    // The mask stays off while the hero stands on the home page; BattleStart enables it for the
    // warp.
    if (GameObject* mask = roleMask.Get())
        if (RectMask* m = mask->GetComponent<RectMask>()) m->SetEnabled(false);
}

void StartScene::Update() {
    // The entrance plays once the home screen is shown (the panel manager's Init brings the main
    // page up when the scene is entered).
    if (_entranceStarted) return;
    GameObject* hero = roleHero.Get();
    if (!hero || !hero->activeInHierarchy()) return;
    // Set before the routine starts, so later frames return at the top and the entrance plays once
    // per component.
    _entranceStarted = true;
    StartRoutine(HeroEntrance());
}

void StartScene::ShowSigns(Buttons b, bool selected) {
    const size_t i = static_cast<size_t>(b);
    SetShown(SelectSign[i], selected);
    SetShown(NoSelectSign[i], !selected);
}

Routine StartScene::HeroEntrance() {
    _entering = true;
    HeroUIManager* ui = HeroUIManager::Instance();
    if (ui) ui->TapMaskOn();
    if (GameObject* hero = roleHero.Get()) {
        if (RectTransform* rt = hero->GetComponent<RectTransform>()) {
            Vec2 position = rt->anchoredPosition;
            position.x = kHeroStartX;
            rt->anchoredPosition = position;
            // roleHero is tested before rt is read, since the hero may be destroyed during the
            // wait for the next frame and rt would then dangle.
            while (roleHero && rt->anchoredPosition.x < kHeroTargetX) {
                // At 500 / 1.5 ≈ 333.3 units a second, a frame of 0.03 s moves the hero 10 units,
                // from -680 to -670. The min makes a long last frame stop exactly at -180, which
                // also ends the loop.
                position.x =
                    std::min(kHeroTargetX,
                             position.x + kHeroMoveSpeed * static_cast<float>(Time::unscaledDeltaTime()));
                rt->anchoredPosition = position;
                co_await NextFrame();
            }
        }
    }
    SetStep(battleUI, kStepEntered);
    SetStep(roleAnimator, kStepEntered);
    // One frame for the animator to take up the new step; StepDone could otherwise read the
    // finished time of the state before it.
    co_await NextFrame();
    while (!StepDone(battleUI)) co_await NextFrame();
    if ((ui = HeroUIManager::Instance())) ui->TapMaskOff();
    _entering = false;
}

void StartScene::NaviButtonOn(Buttons newNavi) {
    // Max is a count, not a page: as an index it would run past the two-element sign arrays.
    if (newNavi == curNaviSelected || newNavi == Buttons::Max) return;
    ShowSigns(newNavi, true);
    // Must come before curNaviSelected changes, as it needs the old page. Going from Support to
    // Fight closes the support page here and opens nothing.
    NaviButtonOff(curNaviSelected);
    curNaviSelected = newNavi;
    if (newNavi == Buttons::Support)
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenPanel(home_Support.Get());
}

void StartScene::NaviButtonOff(Buttons oldNavi) {
    ShowSigns(oldNavi, false);
    if (oldNavi == Buttons::Support)
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->ClosePanel(home_Support.Get());
}

void StartScene::BattleStart(int32_t heroId, int32_t mapId) {
    // _warping is set by Warp and not cleared again, so a further press cannot start a second warp
    // or a second payment.
    if (_warping) return;
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    if (!data->m_gameData.CanPayBattleCost()) {
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenNoticeBar(kNoEnergyText, &transform());
        return;
    }
    if (const auto& choose = ScreenHost::Installed().ChooseBattle) choose(heroId, mapId);
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOn();
    if (GameObject* mask = roleMask.Get())
        if (RectMask* m = mask->GetComponent<RectMask>()) m->SetEnabled(true);
    SetStep(battleUI, kStepWarp);
    StartRoutine(Warp());
}

Routine StartScene::Warp() {
    _warping = true;
    co_await NextFrame();
    while (!StepDone(battleUI)) co_await NextFrame();
    // The hero's warp begins only after the screen's animation has ended, and the battle only
    // after the hero's.
    SetStep(roleAnimator, kStepWarp);
    co_await NextFrame();
    while (!StepDone(roleAnimator)) co_await NextFrame();
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOff();
    EnterBattle();
}

void StartScene::EnterBattle() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    if (!data->m_gameData.PayBattleCost()) Log::Warning("EnterBattle: the energy could not be paid");
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The callback captures nothing, so it does not depend on this component still existing when
    // the load completes.
    engine->scenes.LoadSceneAsync(kGameScene, [] {
        Log::Info("Entered scene GameScene");
        if (const auto& loaded = ScreenHost::Installed().SceneLoaded) loaded();
    });
}

void StartScene::Register() {
    ComponentRegistry::Instance().Register<StartScene>("StartScene");
}

}  // namespace cb
