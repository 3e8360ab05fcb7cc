#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/TemplateLibrary.h"

namespace cb {

void SceneManager::LoadSceneAsync(std::string name, std::function<void()> onLoaded) {
    _pending = Request{std::move(name), std::move(onLoaded)};
}

bool SceneManager::LoadScene(const std::string& name) {
    std::optional<std::string> text = _source ? _source(name) : std::nullopt;
    if (!text) {
        Log::Errorf("Scene not found: {}", name);
        return false;
    }
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Errorf("Scene '{}' is not a valid JSON object", name);
        return false;
    }
    _world.DestroyScene();
    _active = name;
    if (auto it = doc.find("objects"); it != doc.end() && it->is_array()) {
        size_t index = 0;
        for (const Json& node : *it) {
            _templates.InstantiateDocument(_world, node, nullptr, "scene '" + name + "' object " + std::to_string(index));
            ++index;
        }
    }
    return true;
}

void SceneManager::ProcessPending() {
    if (!_pending) return;
    Request request = std::move(*_pending);
    _pending.reset();
    if (LoadScene(request.name) && request.onLoaded) request.onLoaded();
}

}  // namespace cb
