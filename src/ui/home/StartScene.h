// The home screen's root ("Main Camera/Canvas/Home"): slides the hero in when the home screen is
// shown, switches the pages of the bottom navigation (fight, support) and runs the way from the
// home screen into a battle — the energy check, the warp, paying the energy and loading "GameScene".
// A page that the scene does not hold has no navigation button: its button is hidden.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace cb {

class UiAnimator;

class StartScene : public Component {
public:
    enum class Buttons : int32_t { Fight = 0, Support = 1, Max = 2 };

    static constexpr const char* kSupportPage = "Home_Support";
    static constexpr const char* kFightButton = "Home_BottomNavigationBar/ButtonList/Btn_Battle";
    static constexpr const char* kSupportButton = "Home_BottomNavigationBar/ButtonList/Btn_Support";
    static constexpr const char* kHero = "Home_Main/RoleHero";
    static constexpr const char* kHeroMask = "Home_Main/RoleHero/Img_Hero";
    static constexpr const char* kGameScene = "GameScene";
    static constexpr int32_t kNoEnergyText = 990117;
    // The hero's entrance: from x −680 to −180 in 1.5 s.
    static constexpr float kHeroStartX = -680;
    static constexpr float kHeroTargetX = -180;
    static constexpr float kHeroMoveSpeed = 500.0f / 1.5f;
    // The "step" of both animators: 1 once the hero has come in, 2 for the warp into battle (the
    // screen's animator first, then the hero's).
    static constexpr const char* kStepParameter = "step";
    static constexpr int kStepEntered = 1;
    static constexpr int kStepWarp = 2;
    static constexpr const char* kHeroController = "Home_RoleHero";

    Ref<GameObject> home_Support;
    Buttons curNaviSelected = Buttons::Fight;
    Ref<GameObject> navi_FightBtn, navi_SupporttBtn;
    std::array<Ref<GameObject>, 2> SelectSign, NoSelectSign;
    Ref<GameObject> roleHero;
    Ref<GameObject> roleMask;
    // The screen's own animator (on this node) and the hero figure's.
    Ref<UiAnimator> battleUI;
    Ref<UiAnimator> roleAnimator;

    // The home page's start button (always hero 1). Without energy a notice (text 990117) and
    // nothing else; otherwise the battle is chosen, the tap mask goes on and the warp runs, at the
    // end of which EnterBattle pays the energy.
    void BattleStart(int32_t heroId, int32_t mapId);
    // Pays the energy, saves the record and loads the battle scene, which the game manager enters.
    void EnterBattle();
    void NaviButtonOn(Buttons newNavi);
    void NaviButtonOff(Buttons oldNavi);

    // The phases of the screen, for the screen's own tests and the autoplay.
    bool entering() const { return _entering; }
    // The hero's entrance has played to its end.
    bool entered() const { return _entranceStarted && !_entering; }
    bool warping() const { return _warping; }

    void Awake() override;
    void Update() override;

    static void Register();

private:
    Routine HeroEntrance();
    Routine Warp();
    void ShowSigns(Buttons b, bool selected);

    bool _entranceStarted = false;
    bool _entering = false;
    bool _warping = false;
};

}  // namespace cb
