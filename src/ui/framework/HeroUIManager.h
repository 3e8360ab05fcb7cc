// The scene's panel manager: the one place through which screens open and close their panels
// (a short fade and shrink, with the tap mask swallowing taps meanwhile), show a floating notice
// bar, ask a yes/no question (the message panel) and open any UI template by name. One per scene,
// on an object after "Main Camera" (it takes its tap mask, "Main Camera/Canvas/TapMask", when it
// is created); reached through Instance() while its scene lives. Fades run on the frames' real
// time, so they go on while the battle is paused.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace cb {

class CanvasGroup;
class Transform;

class HeroUIManager : public Component, public SingleInstance<HeroUIManager> {
public:
    // Seconds a panel takes to fade in or out.
    static constexpr double kPanelFadeSeconds = 0.167;
    // Share of its resting size a panel fades in from and out to.
    static constexpr float kPanelFadeScale = 0.9f;

    // The newest panel manager is the one the accessor returns; the battle's notices go to its
    // notice bar (BattleHost::NoticeText, Notice).
    HeroUIManager();

    // Active = every tap is swallowed. Found when the manager is created.
    Ref<GameObject> tapMask;
    // The home screen's main page, top resources bar and bottom navigation bar, set in the home
    // scene (found under "Main Camera/Canvas/Home" when not set); Init shows them.
    Ref<GameObject> _Home_Main;
    Ref<GameObject> _Home_TopResourcesBar;
    Ref<GameObject> _Home_BottomNavigationBar;
    // Notice bars whose run has ended, oldest first, waiting to be reused.
    std::deque<Ref<GameObject>> NoticeBarRecovery;

    using WindowAction = std::function<void(GameObject*)>;

    // The home scene is shown: its main page, top bar and bottom bar come up.
    void Init();

    // Shows `panel`, fading it in from half its alpha and 0.9 of its scale (panels without a
    // CanvasGroup simply appear).
    void OpenPanel(GameObject* panel);
    // Fades `panel` out while it shrinks to 0.9, then hides it at its resting alpha and scale.
    void ClosePanel(GameObject* panel);

    void TapMaskOn();
    void TapMaskOff();
    // The scene's canvas ("Main Camera/Canvas", the tap mask's parent): where notice bars and
    // message panels over the whole screen go. Null when the scene has none.
    Transform* canvasRoot() const;

    // A notice bar under `parent` showing the text of `textId` in the current language, or `text`
    // as it stands.
    void OpenNoticeBar(int32_t textId, Transform* parent);
    void OpenNoticeBar(const std::string& text, Transform* parent);

    // A new yes/no message panel under `parent` with the text of `textId`. Each button plays the
    // decide sound and then calls its action (when given) with the panel; the actions decide what
    // becomes of the panel.
    GameObject* OpenMessagePannel(int32_t textId, Transform* parent, WindowAction closeAction,
                                  WindowAction confirmAction);

    // A new, active instance of the UI template `name` under `parent` at scale 1 (null, logged,
    // when the template is missing).
    GameObject* OpenUI(std::string_view name, Transform* parent);

    void Awake() override;

    static void Register();

    // Paths inside the common templates.
    static constexpr const char* kTapMaskPath = "Canvas/TapMask";
    static constexpr const char* kHomeMainPath = "Canvas/Home/Home_Main";
    static constexpr const char* kHomeTopBarPath = "Canvas/Home/Home_TopResourcesBar";
    static constexpr const char* kHomeBottomBarPath = "Canvas/Home/Home_BottomNavigationBar";
    static constexpr const char* kNoticeText = "Txt";
    static constexpr const char* kMessageText = "Txt_Desc";
    static constexpr const char* kMessageNoButton = "Btn/NoBtn/Btn_Medium_Cancel";
    static constexpr const char* kMessageYesButton = "Btn/YesBtn/Btn_Medium";
    static constexpr const char* kDecideSound = "SE_UI_Decide";

private:
    struct FadeIn {
        Ref<CanvasGroup> _canvasGroup;
        float _lastAlpha = 1;
        double _alphaChange = 0;
        Ref<GameObject> _rect;
        Vec3 _lastScale{1, 1, 1};
        double _scaleChangeX = 0, _scaleChangeY = 0;
    };
    struct FadeOut {
        Ref<CanvasGroup> _canvasGroup;
        Ref<GameObject> obj;
        float _lastAlpha = 0;
        float _origAlpha = 1;
        double _alphaChange = 0;
        Ref<GameObject> _rect;
        Vec3 _origScale{1, 1, 1};
        double _scaleChangeX = 0, _scaleChangeY = 0;
    };

    Routine PanelFadeIn(FadeIn fade);
    Routine PanelFadeOut(FadeOut fade);
    // Takes a queued bar or makes a new one, places it, hooks its Close and returns it.
    GameObject* TakeNoticeBar(Transform* parent);
    void RunNoticeBar(GameObject* bar);
    void CloseNoticeBar(GameObject* bar);
    static GameObject* LoadCommonUI(std::string_view name, Transform* parent);
};

}  // namespace cb
