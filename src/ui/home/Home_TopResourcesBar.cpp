#include "ui/home/Home_TopResourcesBar.h"

#include "config/HeroDataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/home/ResourcesBarValues.h"

namespace cb {

namespace {
template <class T>
Ref<T> Find(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    return Ref<T>(t ? t->gameObject().GetComponent<T>() : nullptr);
}
void SetText(const Ref<Text>& t, const std::string& s) {
    if (Text* text = t.Get()) text->text = s;
}
}  // namespace

void Home_TopResourcesBar::Awake() {
    GameObject& self = gameObject();
    if (!energyBtn) energyBtn = Find<Button>(self, "Energy");
    if (!gemBtn) gemBtn = Find<Button>(self, "Gem");
    if (!goldBtn) goldBtn = Find<Button>(self, "Gold");
    if (!expFrame) expFrame = Find<UiImage>(self, "Level/ExpBar/Fill");
    if (!levelText) levelText = Find<Text>(self, "Level/Txt_Level");
    if (!energyText) energyText = Find<Text>(self, "Energy/Txt_Num");
    if (!countdownText) countdownText = Find<Text>(self, "Energy/Txt_Countdown");
    if (!gemText) gemText = Find<Text>(self, "Gem/Txt_Num");
    if (!goldText) goldText = Find<Text>(self, "Gold/Txt_Num");
}

void Home_TopResourcesBar::Update() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data || !data->OK) return;
    const ResourcesBarValues v = ResourcesBarValues::Tick(data->m_gameData, *data);
    if (Text* countdown = countdownText.Get()) {
        countdown->gameObject().SetActive(v.countdownShown);
        if (v.countdownShown) countdown->text = v.countdownText;
    }
    SetText(levelText, v.level.levelText);
    if (UiImage* fill = expFrame.Get()) fill->fillAmount = v.level.fill;
    SetText(energyText, v.energyText);
    SetText(gemText, v.gemText);
    SetText(goldText, v.goldText);
}

void Home_TopResourcesBar::Register() {
    ComponentRegistry::Instance().Register<Home_TopResourcesBar>("Home_TopResourcesBar");
}

}  // namespace cb
