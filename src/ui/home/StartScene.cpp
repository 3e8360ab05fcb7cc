#include "ui/home/StartScene.h"

#include <algorithm>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"

namespace cb {

namespace {
GameObject* Below(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
void SetActive(const Ref<GameObject>& node, bool on) {
    if (GameObject* g = node.Get()) g->SetActive(on);
}
void PlayDecide() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
}
}  // namespace

void StartScene::Awake() {
    GameObject& self = gameObject();
    home_Support = Ref<GameObject>(Below(self, kSupportPage));
    SetActive(home_Support, false);
    navi_FightBtn = Ref<GameObject>(Below(self, kFightButton));
    navi_SupporttBtn = Ref<GameObject>(Below(self, kSupportButton));
    const std::array<Ref<GameObject>*, 2> buttons{&navi_FightBtn, &navi_SupporttBtn};
    for (size_t i = 0; i < buttons.size(); ++i) {
        GameObject* b = buttons[i]->Get();
        if (!b) continue;
        SelectSign[i] = Ref<GameObject>(Below(*b, "Selected"));
        NoSelectSign[i] = Ref<GameObject>(Below(*b, "NotSelected"));
        if (Button* button = b->GetComponent<Button>()) {
            Ref<StartScene> me(this);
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
        SetActive(navi_SupporttBtn, false);
        if (GameObject* fight = navi_FightBtn.Get())
            if (RectTransform* rt = fight->GetComponent<RectTransform>()) rt->anchoredPosition.x = 0;
    }
    ShowSigns(Buttons::Fight, true);
    ShowSigns(Buttons::Support, false);
    curNaviSelected = Buttons::Fight;
    roleHero = Ref<GameObject>(Below(self, kHero));
    roleMask = Ref<GameObject>(Below(self, kHeroMask));
    if (GameObject* mask = roleMask.Get())
        if (RectMask* m = mask->GetComponent<RectMask>()) m->SetEnabled(false);
}

void StartScene::Update() {
    // The entrance plays once the home screen is shown (the panel manager's Init brings the main
    // page up when the scene is entered).
    if (_entranceStarted) return;
    GameObject* hero = roleHero.Get();
    if (!hero || !hero->activeInHierarchy()) return;
    _entranceStarted = true;
    StartRoutine(HeroEntrance());
}

void StartScene::ShowSigns(Buttons b, bool selected) {
    const size_t i = static_cast<size_t>(b);
    SetActive(SelectSign[i], selected);
    SetActive(NoSelectSign[i], !selected);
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
            while (roleHero && rt->anchoredPosition.x < kHeroTargetX) {
                position.x =
                    std::min(kHeroTargetX,
                             position.x + kHeroMoveSpeed * static_cast<float>(Time::unscaledDeltaTime()));
                rt->anchoredPosition = position;
                co_await NextFrame();
            }
        }
    }
    co_await NextFrame();
    if ((ui = HeroUIManager::Instance())) ui->TapMaskOff();
    _entering = false;
}

void StartScene::NaviButtonOn(Buttons newNavi) {
    if (newNavi == curNaviSelected || newNavi == Buttons::Max) return;
    ShowSigns(newNavi, true);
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
    if (_warping) return;
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    if (!data->m_gameData.CanPayBattleCost()) {
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenNoticeBar(kNoEnergyText, &transform());
        return;
    }
    if (HeroGameManager* game = HeroGameManager::Instance()) {
        game->_gameScene = GameScene::GAME_SCENE;
        game->HeroID = heroId;
        game->MapID = mapId;
    }
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOn();
    if (GameObject* mask = roleMask.Get())
        if (RectMask* m = mask->GetComponent<RectMask>()) m->SetEnabled(true);
    StartRoutine(Warp());
}

Routine StartScene::Warp() {
    _warping = true;
    co_await NextFrame();
    // The hero rises out of the picture while it fades.
    GameObject* hero = roleHero.Get();
    RectTransform* rt = hero ? hero->GetComponent<RectTransform>() : nullptr;
    CanvasGroup* group = hero ? hero->GetComponent<CanvasGroup>() : nullptr;
    const Vec2 from = rt ? rt->anchoredPosition : Vec2{};
    for (double t = 0; t < kWarpSeconds && roleHero;) {
        t = std::min(kWarpSeconds, t + Time::unscaledDeltaTime());
        const float share = static_cast<float>(t / kWarpSeconds);
        if (rt) rt->anchoredPosition = {from.x, from.y + 600 * share * share};
        if (group) group->alpha = 1 - share;
        co_await NextFrame();
    }
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->TapMaskOff();
    EnterBattle();
}

void StartScene::EnterBattle() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    if (!data->m_gameData.PayBattleCost()) Log::Warning("EnterBattle: the energy could not be paid");
    Engine* engine = Engine::Current();
    if (!engine) return;
    engine->scenes.LoadSceneAsync(kGameScene, [] {
        Log::Info("Entered scene GameScene");
        if (HeroGameManager* game = HeroGameManager::Instance()) game->StartGame();
    });
}

void StartScene::Register() {
    ComponentRegistry::Instance().Register<StartScene>("StartScene");
}

}  // namespace cb
