// Animators per frame: N UI nodes, each playing a looping clip of four tracks (anchored x and y,
// local scale x and a child's activity), advanced by whole engine frames of 1/60 s. Reported: time
// per frame and per animator. A screen animates a few dozen nodes at once; the goal is that 200
// of them cost well under 0.5 ms a frame.
//
//   build/release/bench_anim
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimRegistration.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

namespace {

using Json = nlohmann::json;

Json Track(const char* path, const char* type, const char* property, Json keys) {
    return {{"path", path}, {"type", type}, {"property", property}, {"keys", std::move(keys)}};
}

void BM_AnimatorsPerFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    cb::Engine engine;
    cb::RegisterUiComponentTypes();
    cb::RegisterAnimComponentTypes();
    std::map<std::string, std::string> docs;
    Json clip = {{"loop", true},
                 {"tracks",
                  {Track("", "RectTransform", "anchoredPosition.x", {{0, 0}, {0.5, 40}, {1, 0}}),
                   Track("", "RectTransform", "anchoredPosition.y", {{0, 0}, {1, 20}}),
                   Track("", "Transform", "localScale.x", {{0, 1}, {0.5, 1.2}, {1, 1}}),
                   Track("Glow", "GameObject", "active", {{0, true}, {0.5, false}})}}};
    docs["Pulse"] = Json{{"states", {{{"name", "Pulse"}, {"clip", clip}}}}}.dump();
    cb::AnimLibrary::Default().SetSource([&docs](const std::string& name) -> std::optional<std::string> {
        auto it = docs.find(name);
        if (it == docs.end()) return std::nullopt;
        return it->second;
    });
    std::string node = Json{{"name", "Item"},
                            {"rect", {{"sizeDelta", {100, 100}}}},
                            {"components", {{{"type", "UiAnimator"}, {"controller", "Pulse"}}}},
                            {"children", {{{"name", "Glow"}, {"rect", Json::object()}}}}}
                           .dump();
    engine.templates.SetSource([&node](const std::string&) -> std::optional<std::string> { return node; });
    cb::GameObject* root = engine.world.CreateObject("Root");
    for (int i = 0; i < count; ++i) engine.Instantiate("Item", &root->transform());
    engine.Frame(1.0 / 60);

    // The clips must really be playing: the first item has moved off its start.
    engine.Frame(0.25);
    cb::RectTransform* first = cb::RectTransform::Of(root->transform().GetChild(0)->gameObject());
    if (!first || first->anchoredPosition.x == 0) {
        state.SkipWithError("the animators are not playing");
        return;
    }

    for (auto _ : state) engine.Frame(1.0 / 60);
    // items_per_second: animators advanced and written per second (1e9 / it = ns per animator).
    state.SetItemsProcessed(state.iterations() * count);
    cb::AnimLibrary::Default().SetSource(nullptr);
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
