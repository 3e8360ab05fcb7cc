// The battle's content as the built archive holds it: every template the tables and the battle
// name is there and instances cleanly with the game's component types, the level maps load and
// give a walkable grid with the markers the battle uses, and the battle scene has its nodes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/level/LevelBattle.h"
#include "config/HeroDataManager.h"
#include "pathgrid/LevelTilemap.h"
#include "pathgrid/PathFinder.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/archive/Archive.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonCollider2D.h"

namespace cb {
namespace {

// Points the template, scene, map and animation sources at the built archive, so that each test
// instances content as it was packed. The table rows still come from the content folder. A prefab
// that a row names but the archive lacks therefore fails here.
class BattleContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        archive = Archive::Open(CB_ARCHIVE_PATH, &error);
        ASSERT_NE(archive, nullptr) << "the built archive is needed: " << error;
        // The last argument leaves out the helper's own battle manager, because GameScene brings
        // one.
        w = std::make_unique<test::BattleWorld>(test::LevelBattle(test::ContentFolderTables(), 1, false));
        // The source lambdas keep this raw pointer, so the archive has to outlive their use.
        // Members are destroyed in reverse order, which takes the world down before the archive.
        Archive* a = archive.get();
        w->engine.templates.SetSource(
            [a](const std::string& n) { return a->ReadText(AssetKind::Template, n); });
        w->engine.scenes.SetSource([a](const std::string& n) { return a->ReadText(AssetKind::Scene, n); });
        LevelGrid::MapSource = [a](const std::string& n) { return a->ReadText(AssetKind::Map, n); };
        // The floating numbers' templates carry their animators.
        AnimLibrary::Default().SetSource(
            [a](const std::string& n) { return a->ReadText(AssetKind::Anim, n); });
    }
    // The default library is shared beyond this fixture, and its source holds the raw archive
    // pointer. It has to be cleared while the archive still exists.
    void TearDown() override { AnimLibrary::Default().SetSource(nullptr); }
    std::unique_ptr<Archive> archive;
    std::unique_ptr<test::BattleWorld> w;
};

TEST_F(BattleContentTest, EveryBattleTemplateInstancesCleanly) {
    ASSERT_TRUE(w->data->OK);
    const ConfigLoader& t = *w->data->m_configLoader;
    // These names are listed by hand and joined by the prefabs of four tables. The set folds a
    // prefab shared by several rows into one pass.
    std::set<std::string> names = {"RefreshNotice", "TestNodes",          "Battle_Main_MoveTip",
                                   "BloodText_Hit", "BloodText_Critical", "BloodText_Health"};
    for (const auto& r : t.m_StageData.Data) names.insert(r.Prefab);
    for (const auto& r : t.m_PlayerData.Data) names.insert(r.Prefab);
    for (const auto& r : t.m_MonsterData.Data) names.insert(r.Prefab);
    for (const auto& r : t.m_BattleRewardData.Data) names.insert(r.Prefab);
    w->EnablePhysics();  // the templates name the game's layers
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A missing template ends the test at once under its traced name, while the log checks
        // below let the loop go on.
        ASSERT_TRUE(archive->Has(AssetKind::Template, name));
        // A new capture for each name keeps one template's messages from counting against the
        // next.
        LogCapture capture;
        GameObject* obj = w->engine.Instantiate(name);
        ASSERT_NE(obj, nullptr);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(capture.Messages(LogLevel::Warning).empty())
            << capture.Messages(LogLevel::Warning).front();
        EXPECT_TRUE(capture.Messages(LogLevel::Error).empty()) << capture.Messages(LogLevel::Error).front();
        w->engine.world.DestroyImmediate(obj);
    }
}

TEST_F(BattleContentTest, EveryStageMapGivesAWalkableGridAndTheBattleMarkers) {
    for (const auto& stage : w->data->m_configLoader->m_StageData.Data) {
        SCOPED_TRACE(stage.Prefab);
        ASSERT_TRUE(archive->Has(AssetKind::Map, stage.Prefab));
        w->level = nullptr;
        GameObject* obj = w->engine.Instantiate(stage.Prefab);
        ASSERT_NE(obj, nullptr);
        auto* pf = obj->GetComponent<PathFinder>();
        ASSERT_NE(pf, nullptr);
        // The grid has to be built before the tiles and the node search below are used.
        ASSERT_TRUE(pf->BuildGrid());
        int walkable = 0;
        for (auto& c : *pf->tiles)
            for (auto& n : c) walkable += n.IsWalkable();
        EXPECT_GT(walkable, 500);
        // The hero starts on a walkable tile inside the area, the confiner surrounds the grid.
        Vec3 cp = obj->transform().Find("CheckPoint_Player/PlayerCheckPoint")->position();
        // The result can be an invalid index, so it is checked before it picks a tile, x first and
        // then y.
        GridIndex at = pf->search.NearestNodeIndex(cp);
        ASSERT_TRUE(at.Valid());
        EXPECT_TRUE((*pf->tiles)[at.x][at.y].IsWalkable());
        auto* confiner = obj->transform().Find("confiner")->gameObject().GetComponent<PolygonCollider2D>();
        ASSERT_NE(confiner, nullptr);
        EXPECT_EQ(confiner->points.size(), 4u);
        ASSERT_NE(obj->transform().Find("Enemies"), nullptr);
        w->engine.world.DestroyImmediate(obj);
    }
}

TEST_F(BattleContentTest, TheBattleSceneHoldsTheNodesTheBattleFinds) {
    ASSERT_TRUE(w->engine.scenes.LoadScene("GameScene"));
    for (const char* path :
         {"HeroLevelManager", "Main Camera/virtualcamera", "Main Camera/Canvas/BloodTextRoot",
          "Floating Joystick", "UICanvas/Battle_Main/CrystalBoxBtn/Img_icon/Sweep",
          "UICanvas/Battle_Main/WaveClear", "Main Camera/Canvas/TopArea/PauseBtn",
          "Main Camera/Canvas/TopArea/Wave/Txt_Wave", "Main Camera/Canvas/TopArea/Time/Txt_Time",
          "Main Camera/Canvas/TopArea/Currency/Txt_Value", "UICanvas/Battle_Main/Preparation"}) {
        // The world is searched by root name and the rest of the path from that root's transform.
        // "Main Camera/virtualcamera" splits into "Main Camera" and "virtualcamera". Without a
        // slash, find gives npos and substr keeps the whole name.
        GameObject* root = w->engine.world.Find(std::string(path).substr(0, std::string(path).find('/')));
        ASSERT_NE(root, nullptr) << path;
        // The npos case needs its own branch: npos + 1 wraps to 0, which would make the rest the
        // whole path again and look for the root beneath itself.
        const std::string rest = std::string(path).find('/') == std::string::npos
                                     ? ""
                                     : std::string(path).substr(std::string(path).find('/') + 1);
        EXPECT_TRUE(rest.empty() || root->transform().Find(rest)) << path;
    }
    EXPECT_NE(HeroLevelManager::Instance(), nullptr);
}

}  // namespace
}  // namespace cb
