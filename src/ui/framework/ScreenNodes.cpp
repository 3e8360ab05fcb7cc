/*
 * Finds nodes by path and writes to their components, passing quietly over a null node or a
 * missing component. The text setters look for an SText first and fall back to a plain Text, which
 * they fill directly.
 */
#include "ui/framework/ScreenNodes.h"

#include "config/HeroDataManager.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/SText.h"

namespace cb::ScreenNodes {

GameObject* Below(GameObject* root, std::string_view path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

void SetShown(GameObject* node, bool shown) {
    if (node) node->SetActive(shown);
}

void SetLiteral(GameObject* node, const std::string& s) {
    if (!node) return;
    // Going through SText::SetLiteral also clears the id shown before, so a later language change
    // leaves the new text alone.
    if (auto* st = node->GetComponent<SText>())
        st->SetLiteral(s);
    else if (auto* t = node->GetComponent<Text>())
        t->text = s;
}

void SetTextId(GameObject* node, int64_t id, const std::vector<std::string>& substitutions) {
    if (!node) return;
    const auto textId = static_cast<int32_t>(id);
    // An SText keeps the id and follows later language changes; a plain Text gets the text looked
    // up once and stays in that language until it is set again.
    if (auto* st = node->GetComponent<SText>()) {
        if (substitutions.empty())
            st->SetText(textId);
        else
            st->SetText(textId, substitutions);
    } else if (auto* t = node->GetComponent<Text>()) {
        // Without a data manager the id itself is shown as a number.
        HeroDataManager* data = HeroDataManager::Instance();
        t->text = !data                   ? std::to_string(id)
                  : substitutions.empty() ? data->GetCurText(textId)
                                          : data->GetCurText(textId, substitutions);
    }
}

void SetSprite(GameObject* node, const std::string& sprite) {
    if (auto* img = node ? node->GetComponent<UiImage>() : nullptr) img->sprite = sprite;
}

void SetColor(GameObject* node, Color c) {
    if (auto* g = node ? node->GetComponent<Graphic>() : nullptr) g->color = c;
}

void PlayDecide() {
    if (HeroSoundManager* sound = HeroSoundManager::Instance())
        sound->PlaySoundEffects(HeroUIManager::kDecideSound);
}

}  // namespace cb::ScreenNodes
