/*
 * Fills the carousel with cards made from a template and passes the chosen index on through
 * callbacks. Child 0 of the content is the template's place and is skipped wherever cards are
 * counted or destroyed. The scroll reports through UIShow and UIHide, which switch the select
 * button, and PressSelect reads the settled index back from it. Closing and selecting both destroy
 * the cards, so Init has to run again before the next opening, with getStageInfo and maxStageCount
 * already set.
 */
#include "ui/home/Home_Main_StageSelect.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/AutoAdsorbScroll.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenHost.h"
#include "ui/framework/ScreenNodes.h"
#include "ui/home/MiniMapPictures.h"

namespace cb {

namespace {

using namespace ScreenNodes;
void Show(GameObject& root, std::string_view path, bool shown) {
    if (GameObject* node = Below(root, path)) node->SetActive(shown);
}
// Hooks `button` (its earlier listeners removed) to a member of the live component.
template <class F>
void Hook(Button* button, Home_Main_StageSelect* self, F f) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    Ref<Home_Main_StageSelect> me(self);
    // `f` is copied into the listener, which outlives this call; the Ref is tested at each press.
    button->onClick.AddListener([me, f] {
        if (Home_Main_StageSelect* s = me.Get()) f(*s);
    });
}
}  // namespace

void Home_Main_StageSelect::Awake() {
    Bind();
}

void Home_Main_StageSelect::Bind() {
    if (_bound) return;
    _bound = true;
    GameObject& self = gameObject();
    closeBtn = Ref<Button>(ComponentBelow<Button>(self, kCloseButton));
    closeCornerBtn = Ref<Button>(ComponentBelow<Button>(self, kCloseCorner));
    selectBtn = Ref<Button>(ComponentBelow<Button>(self, kSelectButton));
    prevBtn = Ref<Button>(ComponentBelow<Button>(self, kPrevButton));
    nextBtn = Ref<Button>(ComponentBelow<Button>(self, kNextButton));
    content = Ref<RectTransform>(ComponentBelow<RectTransform>(self, kContent));
    autoAdsorbScroll = Ref<AutoAdsorbScroll>(ComponentBelow<AutoAdsorbScroll>(self, kList));
    // Logged and then carried on: the methods that use these two test them first, so the panel can
    // still be closed.
    if (!content || !autoAdsorbScroll) Log::Errorf("{}: no stage list at {}", self.name, kContent);

    for (Button* close : {closeBtn.Get(), closeCornerBtn.Get()})
        Hook(close, this, [](Home_Main_StageSelect& s) { s.PressClose(); });
    Hook(selectBtn.Get(), this, [](Home_Main_StageSelect& s) { s.PressSelect(); });
    Hook(prevBtn.Get(), this, [](Home_Main_StageSelect& s) {
        // The sound is played here because Step itself is silent.
        PlayDecide();
        s.Step(-1);
    });
    Hook(nextBtn.Get(), this, [](Home_Main_StageSelect& s) {
        PlayDecide();
        s.Step(+1);
    });
    // The carousel decides when a card has settled or begun to move; these two hooks turn that
    // into showing and hiding the select button.
    if (AutoAdsorbScroll* scroll = autoAdsorbScroll.Get()) {
        Ref<Home_Main_StageSelect> me(this);
        scroll->UIShow = [me](int index) {
            if (Home_Main_StageSelect* s = me.Get()) s->BtnShow(index);
        };
        scroll->UIHide = [me] {
            if (Home_Main_StageSelect* s = me.Get()) s->BtnHide();
        };
    }
}

void Home_Main_StageSelect::PressClose() {
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->ClosePanel(&gameObject());
    DestroyCards(false);
}

void Home_Main_StageSelect::PressSelect() {
    AutoAdsorbScroll* scroll = autoAdsorbScroll.Get();
    // Read before DestroyCards, which takes the cards out of the carousel's count. Without a
    // scroll the index is −1.
    const int32_t index = scroll ? scroll->CurSelectedIndex() : -1;
    DestroyCards(false);
    // The host gets the index before selectedStage runs, so code called from there can already
    // rely on it. Either callback may be unset.
    if (const auto& choose = ScreenHost::Installed().SetStageIndex) choose(index);
    if (selectedStage) selectedStage(index);
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->ClosePanel(&gameObject());
    PlayDecide();
}

std::vector<GameObject*> Home_Main_StageSelect::cards() const {
    std::vector<GameObject*> out;
    RectTransform* c = content.Get();
    if (!c) return out;
    const std::vector<Transform*>& children = c->transform().children();
    // Starts at 1 to pass over the template. Cards switched off by DestroyCards(false) may still
    // be children until they are destroyed, and the activeSelf test leaves them out.
    for (size_t i = 1; i < children.size(); ++i)
        if (children[i]->gameObject().activeSelf()) out.push_back(&children[i]->gameObject());
    return out;
}

void Home_Main_StageSelect::DestroyCards(bool now) {
    RectTransform* c = content.Get();
    if (!c) return;
    // The cards are collected first, because destroying one while walking the child list could
    // change that list under the loop.
    std::vector<GameObject*> stale;
    const std::vector<Transform*>& children = c->transform().children();
    for (size_t i = 1; i < children.size(); ++i) stale.push_back(&children[i]->gameObject());
    for (GameObject* card : stale) {
        if (now) {
            gameObject().world().DestroyImmediate(card);
        } else {
            card->SetActive(false);  // gone from the carousel's count at once
            Destroy(card);
        }
    }
}

void Home_Main_StageSelect::Init(const std::vector<StageShowInfo>& list) {
    Bind();
    RectTransform* c = content.Get();
    Engine* engine = Engine::Current();
    if (!c || !engine) return;
    // The template's place stays in the content but hidden; moving it from position 0 would make
    // cards() and DestroyCards skip a real card instead.
    if (c->transform().childCount() > 0) c->transform().GetChild(0)->gameObject().SetActive(false);
    DestroyCards(true);  // left over from an Init without a close in between

    const int32_t count = static_cast<int32_t>(list.size());
    // Runs one past the list on purpose: three stages give Card_0 to Card_3, and Card_3 gets a
    // null stage, which FillCard turns into the to-be-continued card.
    for (int32_t i = 0; i <= count; ++i) {
        GameObject* card = engine->Instantiate(kCardTemplate, &c->transform());
        if (!card) {
            Log::Errorf("{}: the card template {} cannot be made", gameObject().name, kCardTemplate);
            // Cards made so far stay; the width below is taken from cards(), so it still fits
            // their number.
            break;
        }
        card->name = kCardPrefix + std::to_string(i);
        card->SetActive(true);
        // The first card's centre is at 300 / 2 + 480 / 2 = 390, the next at 870, then 1350. The y
        // from the template is kept.
        if (RectTransform* rt = RectTransform::Of(*card))
            rt->anchoredPosition = {
                kContentPadding / 2 + kCardSpacing / 2 + kCardSpacing * static_cast<float>(i),
                rt->anchoredPosition.y};
        FillCard(*card, i < count ? &list[static_cast<size_t>(i)] : nullptr, i);
    }
    // Four cards give 4 × 480 + 300 = 2220, which is 390 beyond the last centre at 1830, the same
    // margin as before the first card.
    c->sizeDelta = {ContentWidth(static_cast<int>(cards().size())), c->sizeDelta.y};
    if (AutoAdsorbScroll* scroll = autoAdsorbScroll.Get()) {
        // Comes after the cards and the content width, which the carousel works from.
        scroll->Init();
        // The jump onto the selected stage shows nothing by itself: the button follows it here.
        BtnHide();
        if (scroll->CurSelectedIndex() >= 0) BtnShow(scroll->CurSelectedIndex());
    }
}

void Home_Main_StageSelect::FillCard(GameObject& card, const StageShowInfo* stage, int32_t index) {
    GameObject* mapNode = Below(card, "MiniMap/Img_Map");
    UiImage* map = mapNode ? mapNode->GetComponent<UiImage>() : nullptr;
    if (Button* tap = card.GetComponent<Button>()) {
        tap->onClick.RemoveAllListeners();
        Ref<Home_Main_StageSelect> me(this);
        tap->onClick.AddListener([me, index] {
            if (Home_Main_StageSelect* s = me.Get()) {
                PlayDecide();
                s->GlideTo(index);
            }
        });
    }
    // Covers the extra card and also a listed stage without a table row. The early return keeps
    // the code below from reading a null row.
    if (!stage || !stage->JsonData) {
        if (map) {
            map->sprite = MiniMapPictures::kUnknownName;
            map->color = miniMap_sprite_Normal;
        }
        Show(card, "Normal", false);
        Show(card, "Locked", false);
        Show(card, "To_Be_Continued", true);
        return;
    }
    const Stage& row = *stage->JsonData;
    // Both faces get the name; which of them is seen is settled further down.
    for (const char* name : {"Normal/Txt_StageName", "Locked/Txt_StageName"})
        if (SText* text = ComponentBelow<SText>(card, name)) text->SetText(static_cast<int32_t>(row.Name));
    if (map) {
        map->sprite = row.MiniMap;
        map->color = stage->IsUnlock ? miniMap_sprite_Normal : miniMap_Locked;
    }
    Show(card, "To_Be_Continued", false);
    Show(card, "Normal", stage->IsUnlock);
    Show(card, "Locked", !stage->IsUnlock);
    // The tag sits inside the Normal face, so it needs setting just when that face shows.
    if (stage->IsUnlock) Show(card, "Normal/Txt_StageClearTag", stage->IsCleard);
}

// Switches the button on but does not switch it off, so a caller moving to another card calls
// BtnHide first, as Init does. With getStageInfo or maxStageCount unset the button is left as it
// was.
void Home_Main_StageSelect::BtnShow(int32_t index) {
    Button* select = selectBtn.Get();
    if (!select) return;
    const std::optional<StageShowInfo> info = getStageInfo ? getStageInfo(index) : std::nullopt;
    const int32_t count = maxStageCount ? maxStageCount() : 0;
    // The to-be-continued card has an index equal to the stage count, so it fails `index < count`.
    if (info && index < count && info->IsUnlock) select->gameObject().SetActive(true);
}

void Home_Main_StageSelect::BtnHide() {
    if (Button* select = selectBtn.Get()) select->gameObject().SetActive(false);
}

void Home_Main_StageSelect::GlideTo(int32_t index) {
    if (AutoAdsorbScroll* scroll = autoAdsorbScroll.Get()) scroll->GlideTo(index);
}

void Home_Main_StageSelect::Step(int32_t by) {
    AutoAdsorbScroll* scroll = autoAdsorbScroll.Get();
    if (!scroll) return;
    int32_t from = scroll->CurSelectedIndex();
    // A negative index means no card is settled; the nearest one then serves as the start, so the
    // arrows also work during a glide.
    if (from < 0) from = scroll->NearestIndex();
    // No clamping here: a step left from card 0 asks for −1, and the range is left to the
    // carousel.
    GlideTo(from + by);
}

void Home_Main_StageSelect::Register() {
    ComponentRegistry::Instance().Register<Home_Main_StageSelect>("Home_Main_StageSelect");
}

}  // namespace cb
