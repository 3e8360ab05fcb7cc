/*
 * Builds a reward window and fills it over time. Open makes the object through HeroUIManager and
 * hands it to Init, which places it, empties the list, splits the text and wires the close button,
 * then starts the Show routine. Show reads ListParent and rewardList, so Init has to set both
 * before the routine starts. Problems are logged, and a malformed item costs only its own row.
 */
#include "ui/framework/WindowReward.h"

#include "config/TableText.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/framework/HeroUIManager.h"

namespace cb {

// A type without its own case falls through to the crystal icon, so an unknown type still gets a
// picture and the result is never null.
const char* WindowReward::IconOf(int type) {
    switch (type) {
        case 1:
            return "Icon_Reward_Gold";
        case 2:
            return "Icon_Reward_Gem";
        case 3:
            return "Icon_Reward_Energy";
        default:
            return "Icon_Reward_Crystal";  // 100: gold out of the battle's stored-gold box
    }
}

// Either a complete window comes back or none: an object made without the WindowReward component
// is destroyed again before null is returned. A missing HeroUIManager ends in the same logged
// failure.
WindowReward* WindowReward::Open(Transform* parent, std::string_view rewardStr) {
    HeroUIManager* ui = HeroUIManager::Instance();
    GameObject* made = ui ? ui->OpenUI(kTemplate, parent) : nullptr;
    WindowReward* window = made ? made->GetComponent<WindowReward>() : nullptr;
    if (!window) {
        Log::Error("load reward window failed.");
        if (made) Destroy(made);
        return nullptr;
    }
    window->Init(parent, rewardStr);
    return window;
}

void WindowReward::Init(Transform* parent, std::string_view rewardStr) {
    // The window keeps its designed size under any parent.
    RectTransform* rect = RectTransform::Of(gameObject());
    const Vec2 size = rect ? rect->sizeDelta : Vec2{};
    // With a null parent the window stays where it was made; one already under the right parent is
    // not moved.
    if (parent && transform().parent() != parent) transform().SetParent(parent, false);
    transform().SetLocalScale({1, 1, 1});
    transform().SetLocalPosition({0, 0, 0});
    if (rect) {
        rect->anchoredPosition = {0, 0};
        rect->sizeDelta = size;
    }

    Transform* list = transform().Find(kList);
    ListParent = Ref<GameObject>(list ? &list->gameObject() : nullptr);
    if (!list) Log::Errorf("{} has no node {}", gameObject().name, kList);
    if (list) {
        // The rows are gathered first and destroyed afterwards, so the loop never walks a child
        // list that is being changed. It starts at 1 because child 0 stays as the hidden row.
        std::vector<GameObject*> stale;
        for (size_t i = 1; i < list->childCount(); ++i) stale.push_back(&list->GetChild(i)->gameObject());
        for (GameObject* row : stale) Destroy(row);
        if (list->childCount() > 0) list->GetChild(0)->gameObject().SetActive(false);
    }

    // "1_0_500;3_0_5" becomes the two items "1_0_500" and "3_0_5"; Show splits them further.
    rewardList = ReadPieces(rewardStr, ';');
    _shown = 0;

    Transform* bg = transform().Find(kCloseButton);
    closeBtn = Ref<Button>(bg ? bg->gameObject().GetComponent<Button>() : nullptr);
    if (Button* button = closeBtn.Get()) {
        // Clearing first leaves exactly one listener even when Init runs again on the same window.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { Destroy(&gameObject()); });
    } else {
        Log::Errorf("{} has no close button {}", gameObject().name, kCloseButton);
    }
    // A second Init must end the earlier routine, or both would add rows to the same list.
    StopAllRoutines();
    StartRoutine(Show());
}

// Adds one row per valid item, then sleeps. The loop holds references into rewardList across its
// waits, so the list must not change while the routine can still resume; Init replaces it and
// stops the old routine in one go.
Routine WindowReward::Show() {
    for (const std::string& item : rewardList) {
        const std::vector<std::string> parts = ReadPieces(item, '_');
        const std::optional<int32_t> type = parts.size() == 3 ? ParseInt32(parts[0]) : std::nullopt;
        // For "1_0_500" the parts are 1, 0 and 500: type 1 picks the gold icon and "500" is shown
        // as text. The id must be a number but is not used further, and the count is not checked.
        // "1_500" has two parts and is skipped.
        if (!type || !ParseInt32(parts[1])) {
            Log::Errorf("A reward item \"{}\" is not type_id_count; it is left out", item);
            continue;
        }
        GameObject* list = ListParent.Get();
        GameObject* row = list ? Instantiate(kRowTemplate, &list->transform()) : nullptr;
        // If one row cannot be made, because the list is gone or the template fails, the remaining
        // items are given up as well.
        if (!row) co_return;
        row->SetActive(true);
        row->transform().SetLocalScale({1, 1, 1});
        if (Transform* other = row->transform().Find(kRowOther)) other->gameObject().SetActive(true);
        if (Transform* icon = row->transform().Find(kRowIcon))
            if (UiImage* image = icon->gameObject().GetComponent<UiImage>()) image->sprite = IconOf(*type);
        if (Transform* num = row->transform().Find(kRowNum))
            if (Text* text = num->gameObject().GetComponent<Text>()) text->text = parts[2];
        ++_shown;
        // Only a shown row is followed by the wait; a skipped item leaves no gap.
        co_await Seconds(kRowSeconds);
    }
    co_await NextFrame();
}

void WindowReward::Register() {
    ComponentRegistry::Instance().Register<WindowReward>("WindowReward");
}

}  // namespace cb
