// Scenes: a scene document lists root object nodes ({ "name": "...", "objects": [ ... ] }).
// LoadSceneAsync swaps scenes at the end of the frame: every object not marked persistent is
// destroyed, the new scene's objects are built and awake, and then the callback runs. A scene that
// cannot be loaded leaves the current one in place and is reported to onLoadFailed.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace cb {

class World;
class TemplateLibrary;

class SceneManager {
public:
    using Source = std::function<std::optional<std::string>(const std::string& name)>;

    SceneManager(World& world, TemplateLibrary& templates) : _world(world), _templates(templates) {}

    void SetSource(Source source) { _source = std::move(source); }

    // Asks for a scene change at the end of this frame. A later request in the same frame
    // replaces an earlier one.
    void LoadSceneAsync(std::string name, std::function<void()> onLoaded = {});
    // Swaps now (start-up, tests). False when the scene is missing or unreadable (logged, and said
    // in `reason` when given); the current scene then stays.
    bool LoadScene(const std::string& name, std::string* reason = nullptr);
    // Told when a scene asked for with LoadSceneAsync cannot be loaded: its name and why. Without
    // it the current scene simply stays.
    std::function<void(const std::string& name, const std::string& reason)> onLoadFailed;
    // Called by the frame loop at the end of each frame.
    void ProcessPending();

    const std::string& activeScene() const { return _active; }
    bool loading() const { return _pending.has_value(); }

private:
    World& _world;
    TemplateLibrary& _templates;
    Source _source;
    std::string _active;
    struct Request {
        std::string name;
        std::function<void()> onLoaded;
    };
    std::optional<Request> _pending;
};

}  // namespace cb
