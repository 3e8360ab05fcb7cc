/*
 * Changes scenes in two stages: a request is only stored, and ProcessPending later takes it out
 * and runs LoadScene. LoadScene gets the text from the source, parses and checks it, and only then
 * destroys the old scene and has the TemplateLibrary build each root object. The outcome goes to
 * the request's callback or to onLoadFailed.
 */
#include "platform/scene/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/TemplateLibrary.h"

namespace cb {

void SceneManager::LoadSceneAsync(std::string name, std::function<void()> onLoaded) {
    _pending = Request{std::move(name), std::move(onLoaded)};
}

bool SceneManager::LoadScene(const std::string& name, std::string* reason) {
    auto fail = [&](const std::string& what) {
        Log::Error(what);
        if (reason) *reason = what;
        return false;
    };
    std::optional<std::string> text = _source ? _source(name) : std::nullopt;
    if (!text) return fail("Scene not found: " + name);
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail("Scene '" + name + "' is not a valid JSON object");
    auto objects = doc.find("objects");
    if (objects != doc.end() && objects->is_array()) {
        for (const Json& node : *objects)
            if (std::optional<std::string> fault = TemplateLibrary::DepthFault(node))
                return fail("scene '" + name + "' " + *fault + "; it is not loaded");
    }
    // Everything that can refuse the scene has to come before this line, since the old objects are
    // gone after it.
    _world.DestroyScene();
    _active = name;
    if (objects != doc.end() && objects->is_array()) {
        size_t index = 0;
        for (const Json& node : *objects) {
            _templates.InstantiateDocument(_world, node, nullptr,
                                           "scene '" + name + "' object " + std::to_string(index));
            ++index;
        }
    }
    return true;
}

void SceneManager::ProcessPending() {
    if (!_pending) return;
    Request request = std::move(*_pending);
    // Cleared before loading, so a callback that calls LoadSceneAsync stores a new request that
    // survives until the next ProcessPending.
    _pending.reset();
    std::string reason;
    if (LoadScene(request.name, &reason)) {
        if (request.onLoaded) request.onLoaded();
    } else if (onLoadFailed) {
        onLoadFailed(request.name, reason);
    }
}

}  // namespace cb
