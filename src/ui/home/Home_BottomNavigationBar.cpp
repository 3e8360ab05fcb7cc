/*
 * Wires the gear button once in Awake and keeps the support button's dot in step with the saved
 * game in Update. The two halves are independent, so a missing button or dot disables only its own
 * part.
 */
#include "ui/home/Home_BottomNavigationBar.h"

#include "config/HeroDataManager.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SettingsPanel.h"

namespace cb {

void Home_BottomNavigationBar::open_home_Support() {
    if (GameObject* page = home_Support.Get()) page->SetActive(true);
}

void Home_BottomNavigationBar::Awake() {
    Transform* t = transform().Find(kSettingsButton);
    Button* settings = t ? t->gameObject().GetComponent<Button>() : nullptr;
    if (!settings) return;
    settingsBtn = Ref<Button>(settings);
    // The listener captures nothing, so it does not depend on this bar still existing.
    settings->onClick.AddListener([] {
        if (HeroSoundManager* sound = HeroSoundManager::Instance())
            sound->PlaySoundEffects(HeroUIManager::kDecideSound);
        SettingsPanel::Open();
    });
}

void Home_BottomNavigationBar::Update() {
    // The dot is looked up once, on the first frame; if it is not found, the search is not
    // repeated.
    if (!_searched) {
        _searched = true;
        if (Transform* t = transform().Find(kRedPoint)) redPoint = Ref<GameObject>(&t->gameObject());
    }
    GameObject* dot = redPoint.Get();
    HeroDataManager* data = HeroDataManager::Instance();
    // Until the data manager reports OK, the dot keeps the state it had in the scene.
    if (!dot || !data || !data->OK) return;
    const bool shown = data->m_gameData.CanUpgradeSupport(*data);
    // The question is asked every frame, but the node is touched only when the answer changes.
    if (dot->activeSelf() != shown) dot->SetActive(shown);
}

void Home_BottomNavigationBar::Register() {
    ComponentRegistry::Instance()
        .Register<Home_BottomNavigationBar>("Home_BottomNavigationBar")
        .Field("home_Support", &Home_BottomNavigationBar::home_Support);
}

}  // namespace cb
