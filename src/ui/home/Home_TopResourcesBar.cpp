/*
 * Shows the account level, energy, diamonds and gold on the home bar. Awake finds the widgets, and
 * every Update has ResourcesBarValues::Tick advance the energy and format the values, which are
 * then copied into the widgets.
 */
#include "ui/home/Home_TopResourcesBar.h"

#include "config/HeroDataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/framework/ScreenNodes.h"
#include "ui/home/ResourcesBarValues.h"

namespace cb {

namespace {

using namespace ScreenNodes;
// A widget that was not found is skipped, so a bar lacking some nodes still fills the rest.
void SetText(const Ref<Text>& t, const std::string& s) {
    if (Text* text = t.Get()) text->text = s;
}
}  // namespace

void Home_TopResourcesBar::Awake() {
    GameObject& self = gameObject();
    // Only empty references are looked up; one assigned before Awake is kept.
    if (!energyBtn) energyBtn = RefBelow<Button>(self, "Energy");
    if (!gemBtn) gemBtn = RefBelow<Button>(self, "Gem");
    if (!goldBtn) goldBtn = RefBelow<Button>(self, "Gold");
    if (!expFrame) expFrame = RefBelow<UiImage>(self, "Level/ExpBar/Fill");
    if (!levelText) levelText = RefBelow<Text>(self, "Level/Txt_Level");
    if (!energyText) energyText = RefBelow<Text>(self, "Energy/Txt_Num");
    if (!countdownText) countdownText = RefBelow<Text>(self, "Energy/Txt_Countdown");
    if (!gemText) gemText = RefBelow<Text>(self, "Gem/Txt_Num");
    if (!goldText) goldText = RefBelow<Text>(self, "Gold/Txt_Num");
}

void Home_TopResourcesBar::Update() {
    HeroDataManager* data = HeroDataManager::Instance();
    // Until the data is ready the widgets keep what they show, and the energy is not ticked from
    // here.
    if (!data || !data->OK) return;
    // Tick is more than a read: it runs the record's energy update, so it is called once here and
    // its result is shared by all the widgets below.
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
