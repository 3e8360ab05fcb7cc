/*
 * Runs the home screen's main page: the chosen stage with its map and unlocks, the start button
 * and the entrances to two sibling panels. Init finds the nodes, wires the callbacks and ends with
 * Refresh, which rebuilds the stage list from the save record and selects a stage. SelectStage is
 * the one place that changes the current stage; the stage select panel calls it through a
 * callback, and PressStart later reads the CurrentStageInfo it stored. Update only keeps the
 * treasure box animation and the cost colour current.
 */
#include "ui/home/Home_Main.h"

#include <string_view>

#include "app/Const.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/anim/UiAnimator.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/HeroSoundManager.h"
#include "record/GameRecord.h"
#include "ui/battle/HomeAttributeWindows.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenHost.h"
#include "ui/framework/ScreenNodes.h"
#include "ui/home/Home_Main_ProgressReward.h"
#include "ui/home/Home_Main_StageSelect.h"
#include "ui/home/MiniMapPictures.h"
#include "ui/home/StartScene.h"

namespace cb {

namespace {

using namespace ScreenNodes;
// The ids of a stage's "|"-separated unlock list; pieces that are not numbers are skipped (logged).
std::vector<int32_t> Ids(const Stage& stage, std::string_view field, std::string_view list) {
    std::vector<int32_t> ids;
    // The stage ID and field name go along so that a log line about a bad piece can name its
    // source.
    for (int64_t id : ReadIntPieces(list, '|', {"Stage", stage.ID, field}))
        ids.push_back(static_cast<int32_t>(id));
    return ids;
}
}  // namespace

// Gives one info per stage in table order, so a stage's index on this page is its row in the
// table. Without a loaded configuration the list is empty. JsonData points into the loader's
// table, so the infos are valid only as long as that table stays in place.
std::vector<StageShowInfo> StageShowInfo::Build(const HeroDataManager& data, const GameRecord& record) {
    std::vector<StageShowInfo> infos;
    if (!data.m_configLoader) return infos;
    for (const Stage& stage : data.m_configLoader->m_StageData.Data) {
        StageShowInfo info;
        info.ID = stage.ID;
        info.JsonData = &stage;
        for (int32_t entry : record.unlockStageStates) {
            // An entry packs the stage ID times 100 plus a two-digit progress number. For stage 3
            // with a MaxPhase of 15, 315 means unlocked but not cleared (15 is not above 15), and
            // 316 means cleared. The first entry for a stage decides; a stage without one stays
            // locked.
            if (entry / 100 != stage.ID) continue;
            info.IsUnlock = true;
            info.IsCleard = entry % 100 > stage.MaxPhase;
            break;
        }
        infos.push_back(info);
    }
    return infos;
}

// Collects what a stage unlocks, in the fixed order slots, weapons, passives. The limit is tested
// before each entry is added, so earlier kinds can crowd out later ones. An id missing from its
// table is skipped and does not use up a place.
std::vector<UnlockEntry> Home_Main::UnlockEntries(const Stage& stage, const HeroDataManager& data) {
    std::vector<UnlockEntry> entries;
    for (int32_t id : Ids(stage, "UnlockSlot", stage.UnlockSlot)) {
        if (entries.size() >= kMaxUnlockEntries) return entries;
        const WeaponSlot* slot = data.GetWeaponSlotData(id);
        if (!slot) continue;
        entries.push_back(
            {UnlockEntry::Kind::Slot, id, slot->Icon, slot->SlotType == 1, slot->Hookable == 1});
    }
    for (int32_t id : Ids(stage, "UnlockWeapon", stage.UnlockWeapon)) {
        if (entries.size() >= kMaxUnlockEntries) return entries;
        const Weapon* weapon = data.GetWeaponBaseData(id);
        if (!weapon) continue;
        entries.push_back({UnlockEntry::Kind::Weapon, id, weapon->Icon, false, false});
    }
    for (int32_t id : Ids(stage, "UnlockPassive", stage.UnlockPassive)) {
        if (entries.size() >= kMaxUnlockEntries) return entries;
        const Passive* passive = data.GetPassiveData(id);
        if (!passive) continue;
        entries.push_back({UnlockEntry::Kind::Passive, id, passive->Icon, false, false});
    }
    return entries;
}

// Looks up nodes and sets every callback. The callbacks hold a Ref to the page and test it at each
// call instead of capturing `this`, because the sibling panel that keeps some of them is not owned
// by the page. Lookups that fail leave a null Ref, which later code checks.
void Home_Main::Init() {
    GameObject& self = gameObject();
    Transform* parent = transform().parent();
    Ref<Home_Main> me(this);
    // The two panels are siblings of this page, so they are searched for under its parent. Both
    // start hidden.
    if (Transform* t = parent ? parent->Find(kStageSelectPanel) : nullptr) {
        t->gameObject().SetActive(false);
        home_Main_StageSelect =
            Ref<Home_Main_StageSelect>(t->gameObject().GetComponent<Home_Main_StageSelect>());
    }
    if (Home_Main_StageSelect* select = home_Main_StageSelect.Get()) {
        // The panel reads stages through these functions and so sees the list as it is at the time
        // of the call, including after a Refresh.
        select->maxStageCount = [me] {
            const Home_Main* page = me.Get();
            return page ? page->MaxStageCount() : 0;
        };
        select->getStageInfo = [me](int32_t index) {
            const Home_Main* page = me.Get();
            return page ? page->GetStageInfo(index) : std::nullopt;
        };
        select->selectedStage = [me](int32_t index) {
            if (Home_Main* page = me.Get()) page->SelectStage(index);
        };
    }
    if (Transform* t = parent ? parent->Find(kProgressRewardPanel) : nullptr) {
        t->gameObject().SetActive(false);
        home_Main_ProgressReward = Ref<GameObject>(&t->gameObject());
        progressReward =
            Ref<Home_Main_ProgressReward>(t->gameObject().GetComponent<Home_Main_ProgressReward>());
    }
    stageSelectBtn = Ref<Button>(ComponentBelow<Button>(self, kStageSelectButton));
    treasureBtn = Ref<Button>(ComponentBelow<Button>(self, kTreasureButton));
    treasureBox = Ref<UiAnimator>(ComponentBelow<UiAnimator>(self, kTreasureBox));
    // Without its panel a button would lead nowhere: it is hidden.
    if (Button* b = stageSelectBtn.Get()) {
        b->gameObject().SetActive(home_Main_StageSelect.Get() != nullptr);
        // As with the other buttons here, old listeners go first, so that running Init twice does
        // not make one press act twice.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([me] {
            if (Home_Main* page = me.Get()) page->PressStageSelect();
        });
    }
    if (Button* b = treasureBtn.Get()) {
        // Here the button's parent is switched, not the button alone, so everything grouped around
        // it disappears too.
        if (Transform* box = b->transform().parent())
            box->gameObject().SetActive(progressReward.Get() != nullptr);
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([me] {
            if (Home_Main* page = me.Get()) page->PressTreasure();
        });
    }
    startBtn = Ref<Button>(ComponentBelow<Button>(self, "Btn_Start"));
    stageName = Ref<SText>(ComponentBelow<SText>(self, "StageSelect/Txt_StageName"));
    sign_StageClear = Ref<GameObject>(Below(self, "StageSelect/Txt_StageClearTag"));
    unlockNode = Ref<GameObject>(Below(self, "StageSelect/Unlock"));
    miniMap = Ref<UiImage>(ComponentBelow<UiImage>(self, "StageSelect/MiniMap/Img_Map"));
    strengthText = Ref<Text>(ComponentBelow<Text>(self, "Btn_Start/Cost/CostValue"));
    if (Text* cost = strengthText.Get()) {
        // The price is written once; afterwards Update changes only its colour.
        cost->color = kCostNormal;
        cost->text = std::to_string(GameConst().BATTLE_COST_STRENGTH);
    }
    if (Button* start = startBtn.Get()) {
        start->onClick.RemoveAllListeners();
        start->onClick.AddListener([me] {
            if (Home_Main* page = me.Get()) page->PressStart();
        });
    }
    _initialised = true;
    // Comes last because SelectStage writes into the nodes found above.
    Refresh();
}

// Starts a battle on the stage last accepted by SelectStage. The sound plays on every press, even
// when no stage is selected and nothing else happens.
void Home_Main::PressStart() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
    if (!CurrentStageInfo) return;
    Transform* parent = transform().parent();
    StartScene* scene = parent ? parent->gameObject().GetComponent<StartScene>() : nullptr;
    if (!scene) {
        Log::Error("Home_Main: no StartScene on the page's parent");
        return;
    }
    scene->BattleStart(1, static_cast<int32_t>(CurrentStageInfo->ID));
}

void Home_Main::PressStageSelect() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
    Home_Main_StageSelect* select = home_Main_StageSelect.Get();
    if (!select) return;
    if (HeroUIManager* ui = HeroUIManager::Instance()) ui->OpenPanel(&select->gameObject());
    // Hands over the list built by the last Refresh; the record is not read again here.
    select->Init(StageShowInfos);
}

void Home_Main::PressTreasure() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
    if (Home_Main_ProgressReward* panel = progressReward.Get()) panel->Show();
}

// Rebuilds the infos before selecting, since SelectStage reads from them. The index comes from the
// screen host; if the host has no such hook, or the hook returns no value, the first stage is
// taken.
void Home_Main::Refresh() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    StageShowInfos = StageShowInfo::Build(*data, data->m_gameData);
    const auto& chosen = ScreenHost::Installed().StageIndex;
    SelectStage(chosen ? chosen().value_or(0) : 0);
}

std::optional<StageShowInfo> Home_Main::GetStageInfo(int32_t index) const {
    // The range test also keeps a negative index from turning into a huge size_t. Callers get a
    // copy, which a later rebuild of the list does not touch.
    if (index < 0 || index >= MaxStageCount()) return std::nullopt;
    return StageShowInfos[static_cast<size_t>(index)];
}

// Makes a stage current and redraws the page for it. An index out of range returns before anything
// is changed, so the previous stage stays both selected and shown.
void Home_Main::SelectStage(int32_t index) {
    const std::optional<StageShowInfo> info = GetStageInfo(index);
    HeroDataManager* data = HeroDataManager::Instance();
    if (!info || !info->JsonData || !data) return;
    CurrentStageInfo = info;
    const Stage& stage = *info->JsonData;
    if (SText* name = stageName.Get()) name->SetText(static_cast<int32_t>(stage.Name));
    if (UiImage* map = miniMap.Get()) {
        map->sprite = MiniMapPictures::HomeSpriteName(stage);
        map->gameObject().SetActive(true);  // hidden in the scene until a stage is shown
    }
    // Reported ahead of the early returns below, so the host also learns of a cleared stage or one
    // whose unlock node is missing.
    if (const auto& choose = ScreenHost::Installed().SetStage) choose(static_cast<int32_t>(stage.ID));

    GameObject* unlock = unlockNode.Get();
    GameObject* clear = sign_StageClear.Get();
    _shownUnlocks.clear();
    // A cleared stage shows its tag in place of the unlock list, and _shownUnlocks has just been
    // emptied to match.
    if (info->IsCleard) {
        if (clear) clear->SetActive(true);
        if (unlock) unlock->SetActive(false);
        return;
    }
    if (clear) clear->SetActive(false);
    if (!unlock) return;
    unlock->SetActive(true);
    GameObject* list = Below(*unlock, "List");
    if (!list) return;
    // This is a copy of the child list, because destroying a child alters the original. Immediate
    // destruction has the old icons gone before the new ones are added under the same node.
    const std::vector<Transform*> old = list->transform().children();
    for (Transform* child : old) gameObject().world().DestroyImmediate(&child->gameObject());
    _shownUnlocks = UnlockEntries(stage, *data);
    Engine* engine = Engine::Current();
    // Centres the row on x = 0. Three entries give a middle of 1 and offsets of -1, 0 and 1
    // spacings; two give 0.5 and offsets of -0.5 and 0.5. The size is made a float before the
    // subtraction, so an empty list cannot wrap around.
    const float middle = (static_cast<float>(_shownUnlocks.size()) - 1) / 2;
    for (size_t i = 0; i < _shownUnlocks.size(); ++i) {
        const UnlockEntry& e = _shownUnlocks[i];
        GameObject* item = engine ? engine->Instantiate(kUnlockItemTemplate, &list->transform()) : nullptr;
        if (!item) break;
        if (RectTransform* rt = item->GetComponent<RectTransform>())
            rt->anchoredPosition = {(static_cast<float>(i) - middle) * kUnlockSpacing, 0};
        if (UiImage* icon = ComponentBelow<UiImage>(*item, "Img_Icon")) icon->sprite = e.icon;
        // A slot shows exactly one of the two backgrounds, chosen by auxSlot; weapons and passives
        // show neither.
        if (GameObject* aux = Below(*item, "Bg_Aux"))
            aux->SetActive(e.kind == UnlockEntry::Kind::Slot && e.auxSlot);
        if (GameObject* main = Below(*item, "Bg_Main"))
            main->SetActive(e.kind == UnlockEntry::Kind::Slot && !e.auxSlot);
        if (GameObject* plug = Below(*item, "Img_Plug_Bottom")) plug->SetActive(e.hookable);
        if (Button* tap = item->GetComponent<Button>()) {
            Ref<GameObject> page(&gameObject());
            // The entry is captured by value, since _shownUnlocks is cleared at the next selection
            // and a reference into it would dangle.
            tap->onClick.AddListener([page, e] {
                if (HeroSoundManager* sound = HeroSoundManager::Instance())
                    sound->PlaySoundEffects(HeroUIManager::kDecideSound);
                const char* window = e.kind == UnlockEntry::Kind::Slot ? Window_Slot::kTemplate
                                     : e.kind == UnlockEntry::Kind::Weapon
                                         ? Window_WeaponAttribute::kTemplate
                                         : Window_PassiveAttribute::kTemplate;
                if (GameObject* p = page.Get()) OpenHomeAttributeWindow(window, p->transform(), e.id);
            });
        }
    }
    // With nothing to unlock, the whole node is hidden again, not just its empty list.
    if (_shownUnlocks.empty()) unlock->SetActive(false);
}

// Both states are asked anew each frame, so a change in the record shows without a call to
// Refresh.
void Home_Main::Update() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return;
    if (UiAnimator* box = treasureBox.Get()) {
        std::vector<std::string> points, items;
        // The two vectors only take the call's output and are dropped; the animation flag depends
        // on the return value alone, and 0 turns it on.
        box->SetBool(kTreasureJump, data->m_gameData.CanGetProgressRewards(points, items, *data) == 0);
    }
    if (Text* cost = strengthText.Get())
        cost->color = data->m_gameData.CanPayBattleCost() ? kCostNormal : kCostShort;
}

void Home_Main::Register() {
    ComponentRegistry::Instance().Register<Home_Main>("Home_Main");
}

}  // namespace cb
