/*
 * Asks the record how the progress points stand, shows the answer in the panel's nodes and turns a
 * press of the claim button into a claim. Awake, Show and RefreshInfo all go through Bind, so the
 * nodes are found once, whichever runs first. RefreshInfo keeps the state and the current point it
 * was given; PressClaim claims that kept point and calls RefreshInfo again, which moves the panel
 * on. A node the scene lacks is skipped.
 */
#include "ui/home/Home_Main_ProgressReward.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "config/HeroDataManager.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "record/GameRecord.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/WindowReward.h"

namespace cb {

namespace {
GameObject* FindNode(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}
// Null both when the path leads nowhere and when the node lacks the component, so callers test a
// single pointer.
template <class T>
T* Find(GameObject& root, std::string_view path) {
    GameObject* node = FindNode(root, path);
    return node ? node->GetComponent<T>() : nullptr;
}
// "1_3" → {"1", "3"}; the whole key and nothing when there is no "_".
std::pair<std::string, std::string> SplitPoint(const std::string& key) {
    // Splits at the first "_": "1_3_5" would give "1" and "3_5".
    const size_t bar = key.find('_');
    if (bar == std::string::npos) return {key, std::string()};
    return {key.substr(0, bar), key.substr(bar + 1)};
}
// The type of a reward item ("1_0_500" → 1); 0 when it does not start with a number.
int ItemType(std::string_view item) {
    int type = 0;
    // Reading stops at the "_". With no leading digits, or a number too large for int, from_chars
    // leaves `type` as it was, so the 0 stands.
    std::from_chars(item.data(), item.data() + item.size(), type);
    return type;
}
// The count of a reward item as written ("1_0_500" → "500").
std::string ItemCount(std::string_view item) {
    const size_t last = item.rfind('_');
    return last == std::string_view::npos ? std::string(item) : std::string(item.substr(last + 1));
}
}  // namespace

void Home_Main_ProgressReward::Awake() {
    Bind();
}

void Home_Main_ProgressReward::Bind() {
    // Set before the work and tested on entry, because three methods call Bind and the nodes need
    // looking up once.
    if (_bound) return;
    _bound = true;
    GameObject& self = gameObject();
    closeBtn = Ref<Button>(Find<Button>(self, kCloseButton));
    closeCornerBtn = Ref<Button>(Find<Button>(self, kCloseCorner));
    claimBtn = Ref<Button>(Find<Button>(self, kClaimButton));
    sign_ConditionPrompt = Ref<SText>(Find<SText>(self, kConditionPrompt));
    sign_ToBeContinued = Ref<SText>(Find<SText>(self, kToBeContinued));
    rewardListParent = Ref<GameObject>(FindNode(self, kRewardList));
    // Modules are taken by child order: child k becomes module k, which RefreshInfo fills from
    // points[k]. Reordering the children in the scene would swap what they show; with fewer than
    // three, the remaining Refs stay null.
    if (GameObject* modules = FindNode(self, kModules))
        for (size_t k = 0; k < stageInfoModule.size() && k < modules->transform().childCount(); ++k)
            stageInfoModule[k] = Ref<GameObject>(&modules->transform().GetChild(k)->gameObject());
    // Hidden until RefreshInfo has a state to show one of them for.
    if (Button* claim = claimBtn.Get()) claim->gameObject().SetActive(false);
    for (SText* t : {sign_ConditionPrompt.Get(), sign_ToBeContinued.Get()})
        if (t) t->gameObject().SetActive(false);

    Ref<Home_Main_ProgressReward> me(this);
    for (Button* close : {closeBtn.Get(), closeCornerBtn.Get()}) {
        if (!close) continue;
        // Listeners already on the button are dropped, so a press runs this one alone. The new one
        // holds a Ref instead of a bare `this` and tests it at the press.
        close->onClick.RemoveAllListeners();
        close->onClick.AddListener([me] {
            Home_Main_ProgressReward* panel = me.Get();
            HeroUIManager* ui = HeroUIManager::Instance();
            if (panel && ui) ui->ClosePanel(&panel->gameObject());
        });
    }
    if (Button* claim = claimBtn.Get()) {
        claim->onClick.RemoveAllListeners();
        claim->onClick.AddListener([me] {
            if (Home_Main_ProgressReward* panel = me.Get()) panel->PressClaim();
        });
    }
}

void Home_Main_ProgressReward::Show() {
    Bind();
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenPanel(&gameObject());
    RefreshInfo();
}

void Home_Main_ProgressReward::RefreshInfo() {
    Bind();
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    std::vector<std::string> points, items;
    _state = data->m_gameData.CanGetProgressRewards(points, items, *data);
    // Slot 1 is the current point. With fewer than two points it stays empty, and PressClaim then
    // claims nothing.
    _current = points.size() > 1 ? points[1] : std::string();

    for (size_t k = 0; k < stageInfoModule.size(); ++k) {
        GameObject* module = stageInfoModule[k].Get();
        if (!module) continue;
        // A slot beyond the list and an empty string count the same: the module is hidden.
        const std::string point = k < points.size() ? points[k] : std::string();
        module->SetActive(!point.empty());
        if (point.empty()) continue;
        // Point "2_5" puts 2 into the stage text and 5 into Txt_Num.
        const auto [stage, wave] = SplitPoint(point);
        if (SText* name = Find<SText>(*module, "Txt_StageName")) name->SetText(kStageText, {stage});
        if (Text* num = Find<Text>(*module, "Txt_Num")) num->text = wave;
        // The module before the current point is the one already claimed, so slot 0 alone carries
        // the mark.
        if (GameObject* received = FindNode(*module, "Sign_Received")) received->SetActive(k == 0);
    }

    // The arrows between the modules go with the module on their far side from the current one.
    for (size_t k : {0, 2})
        if (GameObject* arrow = FindNode(gameObject(), k == 0 ? kArrowBefore : kArrowAfter))
            arrow->SetActive(k < points.size() && !points[k].empty());

    if (GameObject* list = rewardListParent.Get()) {
        const std::vector<Transform*> rows = list->transform().children();
        // All rows go off first, so rows used by a longer list last time do not linger.
        for (Transform* row : rows) row->gameObject().SetActive(false);
        // The rows are the list's existing children and none are made here, so items beyond the
        // row count are not shown.
        const size_t shown = std::min(items.size(), rows.size());
        for (size_t i = 0; i < shown; ++i) {
            GameObject& row = rows[i]->gameObject();
            row.SetActive(true);
            // Centres the row of items around x = 0: three items sit at −220, 0 and 220, two at
            // −110 and 110.
            if (RectTransform* rt = RectTransform::Of(row))
                rt->anchoredPosition = {
                    (static_cast<float>(i) - (static_cast<float>(shown) - 1) / 2) * kItemSpacing, 0};
            if (UiImage* icon = Find<UiImage>(row, kItemIcon))
                icon->sprite = WindowReward::IconOf(ItemType(items[i]));
            if (Text* num = Find<Text>(row, kItemNum)) num->text = ItemCount(items[i]);
        }
    }

    // The three tests on _state exclude one another, so at most one of button, prompt and sign
    // shows.
    if (Button* claim = claimBtn.Get()) claim->gameObject().SetActive(_state == 0);
    if (SText* prompt = sign_ConditionPrompt.Get()) {
        prompt->gameObject().SetActive(_state == -1);
        if (_state == -1) {
            const auto [stage, wave] = SplitPoint(_current);
            prompt->SetText(kPromptText, {stage, wave});
        }
    }
    if (SText* more = sign_ToBeContinued.Get()) more->gameObject().SetActive(_state == 1);
}

void Home_Main_ProgressReward::PressClaim() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
    HeroDataManager* data = HeroDataManager::Instance();
    std::string reward;
    // The point is the one RefreshInfo kept, so the claim is for what the player was shown.
    // `reward` is filled by the call and read after it succeeds.
    if (data && !_current.empty() && data->m_gameData.ClaimProgressReward(_current, *data, &reward)) {
        // Over the whole home screen: the home page's parent.
        HeroUIManager* ui = HeroUIManager::Instance();
        GameObject* page = ui ? ui->_Home_Main.Get() : nullptr;
        // Without the manager or the home page, the reward window goes under this panel's own
        // parent.
        Transform* parent = page ? page->transform().parent() : transform().parent();
        WindowReward::Open(parent, reward);
    }
    // Outside the test above, so a refused claim also brings the panel back in line with the
    // record.
    RefreshInfo();
}

void Home_Main_ProgressReward::Register() {
    ComponentRegistry::Instance().Register<Home_Main_ProgressReward>("Home_Main_ProgressReward");
}

}  // namespace cb
