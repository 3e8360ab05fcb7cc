// A component that writes every lifecycle call it gets into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cb::test {

// Several recorders can write to one journal, so the order of its lines shows the order of calls
// across objects.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
};

class LifecycleRecorder : public Component {
public:
    LifecycleRecorder() = default;
    // The journal is borrowed, not owned: it has to outlive the recorder, whose OnDestroy still
    // writes to it.
    explicit LifecycleRecorder(Journal* j) : journal(j) {}
    Journal* journal = nullptr;
    std::string label;
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* what) {
        // Gives lines such as "Player:Update". The object's name is looked up at each call, and
        // only when no label is set; without a journal nothing is recorded.
        if (journal) journal->Add((label.empty() ? gameObject().name : label) + ":" + what);
    }
};

}  // namespace cb::test
