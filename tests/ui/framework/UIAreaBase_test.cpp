// The battle screen's areas: created on their root, Init on the concrete area with the root set,
// Hide / Show switching the root.
#include "ui/framework/UIAreaBase.h"

#include <gtest/gtest.h>

#include "platform/app/Engine.h"
#include "platform/core/Transform.h"

namespace cb {
namespace {

class CountingArea : public UIAreaBase {
public:
    int inits = 0;
    GameObject* foundChild = nullptr;
    std::any lastShown;

    void Show(const std::any& o = {}) override {
        UIAreaBase::Show(o);
        lastShown = o;
    }

protected:
    void Init() override {
        ++inits;
        Transform* t = root ? root->transform().Find("Txt_Wave") : nullptr;
        foundChild = t ? &t->gameObject() : nullptr;
    }
};

TEST(UIAreaBase, CreationStoresTheRootThenRunsTheConcreteInitOnce) {
    Engine engine;
    GameObject* root = engine.world.CreateObject("TopArea");
    GameObject* child = engine.world.CreateObject("Txt_Wave", &root->transform());
    auto area = UIAreaBase::Create<CountingArea>(root);
    EXPECT_EQ(area->root.Get(), root);
    EXPECT_EQ(area->inits, 1);
    EXPECT_EQ(area->foundChild, child);
}

TEST(UIAreaBase, HideAndShowSwitchTheRootAndTheBaseIgnoresTheArgument) {
    Engine engine;
    GameObject* root = engine.world.CreateObject("Area");
    auto area = UIAreaBase::Create<CountingArea>(root);
    area->Hide();
    EXPECT_FALSE(root->activeSelf());
    area->Show(7);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(std::any_cast<int>(area->lastShown), 7);
    area->OnUpdate();
    area->Refresh();
    // An area whose root is gone does nothing.
    engine.world.DestroyImmediate(root);
    area->Hide();
    area->Show();
    EXPECT_FALSE(area->root);
}

}  // namespace
}  // namespace cb
