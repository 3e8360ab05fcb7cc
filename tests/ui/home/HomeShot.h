// The home screenshot tests' scene, one per language (the test's parameter): the real home scene
// with a --screenshot style picture taker over it (software renderer, 540 × 960, the archive's
// fonts and sprites), the stages' mini maps drawn from content/, and a player with 25 strength,
// 1234 gold and stage 1 open. Each test enters the home page its own way.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "support/ContentSources.h"
#include "support/TempDir.h"
#include "support/UiShot.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb::test {

class HomeShotTest : public ::testing::TestWithParam<const char*> {
protected:
    HomeShotTest() : w("StartScene", GetParam()) {
        DrawContentMiniMaps(*w.data, shot.render().sprites());
        w.data->m_gameData.strength = 25;
        w.data->m_gameData.gold = 1234;
        w.data->m_gameData.unlockStageStates = {101};
    }
    // A picture of the next frame, kept in $CB_KEEP_SCREENSHOTS when set.
    Image Shoot(const std::string& name) { return shot.Shoot(dir, name); }
    // The node at `path` below the home page ("" for the page itself), or null.
    GameObject* HomeNode(const char* path) {
        Transform* t = w.canvas()->Find(*path ? std::string("Home/") + path : std::string("Home"));
        return t ? &t->gameObject() : nullptr;
    }
    static UiRect ScreenRect(GameObject* node) { return UiShot::ScreenRect(node); }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return UiShot::Count(p, r, pred);
    }

    UiFrameworkWorld w;
    UiShot shot{w.engine, *w.archive, *w.ui, w.input.get(), std::nullopt};
    TempDir dir;
};

}  // namespace cb::test
