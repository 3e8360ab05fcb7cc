// The panel manager in the real home scene: panel fades over real frames with their exact values,
// the tap mask as one switch, notice bars and their reuse queue, the yes/no message panel and
// opening templates by name.
#include "ui/framework/HeroUIManager.h"

#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/framework/WindowRemind.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

// Passes a null root through as null, so a lookup on a window that failed to open ends in a failed
// check rather than a crash.
GameObject* Below(GameObject* root, const char* path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A missing node or a node without a Text yields a marker string that holds the path, so a failed
// comparison names the node that was not found.
std::string TextOf(GameObject* root, const char* path) {
    GameObject* node = Below(root, path);
    Text* t = node ? node->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + std::string(path) + ">";
}

// A missing mask reads the same as one that is switched off, so an expectation of true proves both
// that the mask exists and that it is active.
bool MaskOn(const UiFrameworkWorld& w) {
    return w.manager->tapMask && w.manager->tapMask->activeSelf();
}

TEST(HeroUIManager, BothScenesGiveTheManagerItsTapMaskAsTheCanvasLastChild) {
    for (const char* scene : {"StartScene", "GameScene"}) {
        UiFrameworkWorld w(scene);
        ASSERT_NE(w.manager, nullptr) << scene;
        GameObject* mask = w.manager->tapMask.Get();
        ASSERT_NE(mask, nullptr) << scene;
        EXPECT_EQ(mask, w.engine.world.Find("Main Camera/Canvas/TapMask")) << scene;
        EXPECT_FALSE(mask->activeSelf()) << scene;
        const auto& siblings = mask->transform().parent()->children();
        EXPECT_EQ(siblings.back(), &mask->transform()) << scene << ": the mask must be drawn last";
        UiImage* image = mask->GetComponent<UiImage>();
        ASSERT_NE(image, nullptr) << scene;
        // The image is fully transparent yet still a raycast target: that is how the mask stops
        // taps without being seen. Losing either setting would make it visible or let taps
        // through.
        EXPECT_TRUE(image->raycastTarget) << scene;
        EXPECT_EQ(image->color.a, 0.0f) << scene;
        // Full screen.
        w.Frames(1);
        const UiRect r = RectTransform::Of(*mask)->CanvasBounds();
        EXPECT_EQ(r.width, 1080) << scene;
        EXPECT_EQ(r.height, 1920) << scene;
    }
}

TEST(HeroUIManager, TheManagerTakesOnlyTheFirstMainCamera) {
    UiFrameworkWorld w;
    // A second camera root with its own mask, then a manager made after it.
    GameObject* second = w.engine.world.CreateObject("Main Camera");
    GameObject* canvas = w.engine.world.CreateObject("Canvas", &second->transform());
    w.engine.world.CreateObject("TapMask", &canvas->transform());
    // Two roots named "Main Camera" exist by now, so the lookup made by this manager has to settle
    // on the scene's own camera and not on the newer one.
    auto* another = w.engine.world.CreateObject("UIManager2")->AddComponent<HeroUIManager>();
    EXPECT_EQ(another->tapMask.Get(), w.engine.world.Find("Main Camera/Canvas/TapMask"));
    EXPECT_NE(another->tapMask.Get(), &canvas->transform().children().front()->gameObject());
    EXPECT_EQ(HeroUIManager::Instance(), another) << "the manager made last is the scene's";
}

// The constructor body runs after all members are initialised, so the world is ready and the
// nullptr defaults do not overwrite the pointers. The panel starts inactive, which lets each test
// see OpenPanel activate it.
class PanelFade : public ::testing::Test {
protected:
    PanelFade() {
        panel = w.Node("Panel");
        group = panel->AddComponent<CanvasGroup>();
        panel->SetActive(false);
    }
    Vec3 scale() const { return panel->transform().localScale(); }
    UiFrameworkWorld w;
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(PanelFade, OpeningStartsAtHalfAlphaAndNineTenthsAndReachesRestIn0167Seconds) {
    w.manager->OpenPanel(panel);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(scale().x, 0.9f);
    EXPECT_FLOAT_EQ(scale().y, 0.9f);
    EXPECT_FLOAT_EQ(scale().z, 1.0f);
    EXPECT_TRUE(MaskOn(w));

    // Ten frames of 1/60 s are 0.1667 s: just short of the fade's 0.167 s.
    for (int frame = 1; frame <= 10; ++frame) {
        w.Frames(1);
        // The expected values are linear in the elapsed time. At frame 10, t is 0.16667 and t /
        // 0.167 is 0.998, which gives an alpha of 0.999 and a scale of 0.9998, both still short of
        // rest.
        const double t = frame / 60.0;
        EXPECT_NEAR(group->alpha, 0.5 + 0.5 * t / 0.167, 1e-5) << "frame " << frame;
        EXPECT_NEAR(scale().x, 0.9 + 0.1 * t / 0.167, 1e-5) << "frame " << frame;
        EXPECT_LT(group->alpha, 1.0f) << "frame " << frame;
        EXPECT_TRUE(MaskOn(w)) << "frame " << frame;
    }
    // The eleventh frame brings the time to 0.1833 s, past the end. Without a clamp the alpha
    // would be about 1.049, so the exact comparisons show that the last step lands on the resting
    // values.
    w.Frames(1);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(scale().x, 1.0f);
    EXPECT_EQ(scale().y, 1.0f);
    EXPECT_EQ(scale().z, 1.0f);
    EXPECT_FALSE(MaskOn(w));
}

// Covers the boundary: elapsed time equal to the duration already counts as finished, with no
// extra frame needed to switch the mask off.
TEST_F(PanelFade, OneFrameOfExactly0167SecondsEndsTheFade) {
    w.manager->OpenPanel(panel);
    w.Frames(1, 0.167);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(scale().x, 1.0f);
    EXPECT_EQ(scale().y, 1.0f);
    EXPECT_FALSE(MaskOn(w));
}

TEST_F(PanelFade, ClosingShrinksAndFadesThenStoresThePanelAtRest) {
    w.manager->OpenPanel(panel);
    // Twelve frames are 0.2 s, so the opening is over. The closing formulas below assume a start
    // at alpha 1 and scale 1, hence the assertion before going on.
    w.Frames(12);
    ASSERT_FALSE(MaskOn(w));

    w.manager->ClosePanel(panel);
    EXPECT_TRUE(MaskOn(w));
    EXPECT_TRUE(panel->activeSelf());
    for (int frame = 1; frame <= 10; ++frame) {
        w.Frames(1);
        const double t = frame / 60.0;
        // Closing runs the alpha all the way from 1 to 0, while the scale goes from 1 to 0.9. At
        // frame 5, t / 0.167 is 0.499, so the alpha is 0.501 and the scale 0.9501.
        EXPECT_NEAR(group->alpha, 1 - t / 0.167, 1e-5) << "frame " << frame;
        EXPECT_NEAR(scale().x, 1 - 0.1 * t / 0.167, 1e-5) << "frame " << frame;
        EXPECT_TRUE(panel->activeSelf()) << "frame " << frame;
        EXPECT_TRUE(MaskOn(w)) << "frame " << frame;
    }
    w.Frames(1);
    // The last step hides the panel and also puts alpha and scale back. A panel stored at alpha 0
    // would end its next opening at once and stay invisible, as the alpha-zero test below shows.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(MaskOn(w));
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(scale().x, 1.0f);
    EXPECT_EQ(scale().y, 1.0f);

    // The next opening starts from the resting values again.
    w.manager->OpenPanel(panel);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(scale().x, 0.9f);
}

TEST_F(PanelFade, APanelAtAlphaZeroEndsItsFadeOnTheSameCall) {
    group->alpha = 0;
    w.manager->OpenPanel(panel);
    EXPECT_TRUE(panel->activeSelf());
    // No frame has run since OpenPanel, so the fade must finish inside the call itself. Otherwise
    // the mask would be left on for a panel that has nothing to fade.
    EXPECT_FALSE(MaskOn(w));
    EXPECT_EQ(group->alpha, 0.0f);
    // It rests at its own size, so that later openings do not shrink it further.
    EXPECT_EQ(scale().x, 1.0f);
    EXPECT_EQ(scale().y, 1.0f);
}

TEST_F(PanelFade, APanelWithoutGroupAlphaOpensAndClosesAtOnceWithoutTouchingTheMask) {
    GameObject* plain = w.Node("Plain");
    plain->SetActive(false);
    // Both starting states are needed: with the mask off beforehand, a stray TapMaskOff in the
    // panel calls would go unnoticed, and with it on, a stray TapMaskOn would.
    for (bool maskBefore : {false, true}) {
        maskBefore ? w.manager->TapMaskOn() : w.manager->TapMaskOff();
        w.manager->OpenPanel(plain);
        EXPECT_TRUE(plain->activeSelf());
        EXPECT_EQ(plain->transform().localScale().x, 1.0f);
        EXPECT_EQ(MaskOn(w), maskBefore);
        w.manager->ClosePanel(plain);
        EXPECT_FALSE(plain->activeSelf());
        EXPECT_EQ(MaskOn(w), maskBefore);
    }
}

TEST_F(PanelFade, TheMaskIsOneSwitchAndTheFirstFadeToEndTurnsItOff) {
    w.manager->TapMaskOn();
    w.manager->TapMaskOn();
    w.manager->TapMaskOff();
    EXPECT_FALSE(MaskOn(w)) << "not a counter";

    GameObject* other = w.Node("Other");
    other->AddComponent<CanvasGroup>();
    w.manager->OpenPanel(panel);
    w.Frames(5);
    w.manager->OpenPanel(other);  // still fading when the first one ends
    // The first panel has now run 11 frames (0.183 s) and is done, while the second has run 6 (0.1
    // s) and stands near alpha 0.8. The end of the first fade switches the mask off for both.
    w.Frames(6);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_LT(other->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_FALSE(MaskOn(w));
}

TEST_F(PanelFade, TheMaskSwallowsTapsWhileAPanelFades) {
    // A button under the mask: while the panel fades, a tap there reaches nothing beneath.
    GameObject* target = w.Node("Target");
    // Anchors at opposite corners with a zero size delta stretch the button over its whole parent,
    // so a tap on it falls within the area that the mask covers.
    RectTransform::Of(*target)->anchorMin = {0, 0};
    RectTransform::Of(*target)->anchorMax = {1, 1};
    RectTransform::Of(*target)->sizeDelta = {0, 0};
    target->AddComponent<UiImage>();
    auto* button = target->AddComponent<Button>();
    int taps = 0;
    button->onClick.AddListener([&] { ++taps; });
    w.Frames(1);
    // The button was added after the mask and so lies above it. This assertion makes sure that the
    // order checked next comes from OpenPanel moving the mask and not from how the scene was
    // built.
    ASSERT_NE(w.canvas()->children().back(), &w.manager->tapMask->transform());

    w.manager->OpenPanel(panel);
    EXPECT_EQ(w.canvas()->children().back(), &w.manager->tapMask->transform()) << "the mask comes on top";
    w.Frames(1);
    w.Tap(target);
    EXPECT_EQ(taps, 0);
    // With the frame before the first tap this makes 13 frames, about 0.217 s, so the fade is over
    // and the mask inactive. The count then goes to 1, which also shows that the swallowed tap was
    // not delivered late.
    w.Frames(12);
    w.Tap(target);
    EXPECT_EQ(taps, 1);
}

// --- Notice bars --------------------------------------------------------------------------------

TEST(HeroUIManagerNoticeBar, TwoBarsRunSideBySideAndAreReusedOldestFirst) {
    UiFrameworkWorld w;
    w.manager->OpenNoticeBar(990112, w.canvas());
    w.manager->OpenNoticeBar(990117, w.canvas());
    std::vector<GameObject*> bars;
    // Children are listed in sibling order, so bars[0] is the bar opened first. The reuse checks
    // further down depend on that order.
    for (Transform* child : w.canvas()->children())
        if (child->gameObject().GetComponent<WindowRemind>()) bars.push_back(&child->gameObject());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(TextOf(bars[0], "Txt"), "Not enough gold");
    EXPECT_EQ(TextOf(bars[1], "Txt"), "Not enough energy");
    for (GameObject* bar : bars) {
        EXPECT_TRUE(bar->GetComponent<WindowRemind>()->bRun);
        EXPECT_EQ(bar->GetComponent<CanvasGroup>()->alpha, 0.0f);
    }
    EXPECT_TRUE(w.manager->NoticeBarRecovery.empty());

    // 180 frames are three seconds, enough for both bars to finish their run and enter the queue,
    // in the order in which they were opened.
    w.Frames(60 * 3);
    ASSERT_EQ(w.manager->NoticeBarRecovery.size(), 2u);
    EXPECT_EQ(w.manager->NoticeBarRecovery[0].Get(), bars[0]);
    EXPECT_EQ(w.manager->NoticeBarRecovery[1].Get(), bars[1]);
    for (GameObject* bar : bars) {
        EXPECT_TRUE(bar->activeSelf()) << "a queued bar stays where it is, active";
        EXPECT_EQ(bar->GetComponent<CanvasGroup>()->alpha, 0.0f);
        EXPECT_FALSE(bar->GetComponent<WindowRemind>()->bRun);
    }

    // Reuse takes the front of the queue, so this text goes to bars[0] and leaves bars[1] waiting.
    // The colour tags stay in the stored text as they were passed.
    w.manager->OpenNoticeBar("Wave 3 <color=#FF0000>cleared</color>", w.canvas());
    EXPECT_EQ(w.manager->NoticeBarRecovery.size(), 1u);
    EXPECT_EQ(TextOf(bars[0], "Txt"), "Wave 3 <color=#FF0000>cleared</color>");
    EXPECT_TRUE(bars[0]->GetComponent<WindowRemind>()->bRun);
    w.manager->OpenNoticeBar(990112, w.canvas());
    EXPECT_TRUE(w.manager->NoticeBarRecovery.empty());
    EXPECT_TRUE(bars[1]->GetComponent<WindowRemind>()->bRun);
    // This bar showed the energy text on its first run, so the new words prove that reuse replaces
    // the old ones.
    EXPECT_EQ(TextOf(bars[1], "Txt"), "Not enough gold");
    size_t count = 0;
    for (Transform* child : w.canvas()->children())
        count += child->gameObject().GetComponent<WindowRemind>() ? 1 : 0;
    EXPECT_EQ(count, 2u) << "no third bar was made";
}

TEST(HeroUIManagerNoticeBar, AQueuedBarGoesUnderTheNewParentAtScaleOne) {
    UiFrameworkWorld w;
    GameObject* other = w.Node("OtherParent");
    w.manager->OpenNoticeBar(990112, w.canvas());
    w.Frames(60 * 3);
    ASSERT_EQ(w.manager->NoticeBarRecovery.size(), 1u);
    // The pointer is taken before the next call because reuse removes the bar from the queue.
    GameObject* bar = w.manager->NoticeBarRecovery.front().Get();
    // A scale of 2 makes the reset visible; a bar already at scale 1 would pass the check below
    // even if reuse never touched it.
    bar->transform().SetLocalScale({2, 2, 1});
    w.manager->OpenNoticeBar(990117, &other->transform());
    EXPECT_EQ(bar->transform().parent(), &other->transform());
    EXPECT_EQ(bar->transform().localScale().x, 1.0f);
    EXPECT_EQ(RectTransform::Of(*bar)->anchoredPosition.y, 120.0f);
}

// --- Message panel ------------------------------------------------------------------------------

TEST(HeroUIManagerMessage, NoWithoutACloseActionPlaysTheSoundAndLeavesThePanelOpen) {
    UiFrameworkWorld w;
    std::vector<GameObject*> confirmed;
    // The third argument is the action for "No" and the fourth the action for "Yes". Each receives
    // the window it belongs to, which is what the confirmed list records.
    GameObject* window = w.manager->OpenMessagePannel(304, w.canvas(), nullptr,
                                                      [&](GameObject* win) { confirmed.push_back(win); });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->transform().parent(), w.canvas());
    EXPECT_EQ(TextOf(window, "Txt_Desc"), "Leave the battle? This run's progress will be lost.");
    EXPECT_EQ(TextOf(window, "Btn/NoBtn/Btn_Medium_Cancel/Txt"), "No");
    EXPECT_EQ(TextOf(window, "Btn/YesBtn/Btn_Medium/Txt"), "Yes");
    // As in the pause dialog the game stands still, so the sound's clip does not run out meanwhile.
    w.engine.clock.SetTimeScale(0);
    w.Frames(1);
    HeroSoundManager* sound = HeroSoundManager::Instance();
    ASSERT_NE(sound, nullptr);

    w.Tap(Below(window, "Btn/NoBtn/Btn_Medium_Cancel"));
    EXPECT_EQ(sound->PlayingCount("SE_UI_Decide"), 1u);
    EXPECT_TRUE(confirmed.empty());
    // The two frames give a close that works over time or at the end of a frame the chance to
    // show, so finding the window afterwards means that it really stays open.
    w.Frames(2);
    ASSERT_NE(Below(w.canvas() ? &w.canvas()->gameObject() : nullptr, "Window_Message"), nullptr);
    EXPECT_TRUE(window->activeInHierarchy());

    w.Tap(Below(window, "Btn/YesBtn/Btn_Medium"));
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], window);
    // The clip from the first tap still counts as playing because time is stopped, so the second
    // tap brings the count to 2 and not back to 1.
    EXPECT_EQ(sound->PlayingCount("SE_UI_Decide"), 2u);
}

TEST(HeroUIManagerMessage, EveryCallMakesAFreshPanelWithItsOwnActions) {
    UiFrameworkWorld w;
    std::vector<std::string> calls;
    GameObject* first = w.manager->OpenMessagePannel(
        304, w.canvas(), [&](GameObject*) { calls.push_back("first no"); }, nullptr);
    GameObject* second = w.manager->OpenMessagePannel(
        305, w.canvas(), [&](GameObject*) { calls.push_back("second no"); }, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(TextOf(second, "Txt_Desc"), "Put a weapon in a main slot before the wave starts.");
    w.Frames(1);
    w.Tap(Below(second, "Btn/NoBtn/Btn_Medium_Cancel"));
    // Comparing the whole list rules out both a second call of the same action and a call of the
    // first panel's action.
    EXPECT_EQ(calls, std::vector<std::string>{"second no"}) << "one listener, not stacked";
}

TEST(HeroUIManagerTemplates, OpenUIPlacesTheTemplateUnderItsParentAtScaleOne) {
    UiFrameworkWorld w;
    GameObject* reward = w.manager->OpenUI("Window_Reward", w.canvas());
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->activeSelf());
    EXPECT_EQ(reward->transform().parent(), w.canvas());
    EXPECT_EQ(reward->transform().localScale().x, 1.0f);
    EXPECT_EQ(TextOf(reward, "Panel/Title/Txt_Title"), "Rewards");
    EXPECT_EQ(TextOf(reward, "Txt_TapClose"), "Tap anywhere to close");
    EXPECT_NE(Below(reward, "Panel/RewardList"), nullptr);

    // The capture starts after the successful opening, so the message found in it belongs to the
    // unknown name. Such a name gives null and a log entry, and callers have to check the result.
    LogCapture log;
    EXPECT_EQ(w.manager->OpenUI("Window_Nowhere", w.canvas()), nullptr);
    EXPECT_TRUE(log.Contains("path:Window_Nowhere null object"));
}

TEST(HeroUIManagerTemplates, InitShowsTheHomeNodesThatAreSetAndSkipsTheRest) {
    UiFrameworkWorld w;
    // The references are still null here, so this call shows that Init tests each node before
    // using it.
    w.manager->Init();  // nothing set: nothing happens
    GameObject* main = w.Node("Home_Main");
    GameObject* bottom = w.Node("Home_BottomNavigationBar");
    main->SetActive(false);
    bottom->SetActive(false);
    w.manager->_Home_Main = Ref<GameObject>(main);
    w.manager->_Home_BottomNavigationBar = Ref<GameObject>(bottom);
    w.manager->Init();
    EXPECT_TRUE(main->activeSelf());
    EXPECT_TRUE(bottom->activeSelf());
}

}  // namespace
}  // namespace cb
