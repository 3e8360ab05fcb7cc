// The projectile registry's frame pass and the pools of floating numbers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/level/BloodText.h"
#include "battle/level/LevelBattle.h"
#include "battle/level/RefreshNotice.h"
#include "platform/core/World.h"

namespace cb {
namespace {

using test::BattleWorld;
using test::LevelBattle;

// A projectile that counts its updates and runs a scripted action in them.
class ScriptedBullet : public BulletBase {
public:
    // The bullets write to one shared list, held by reference, so it shows the order of updates
    // across all of them and not just within one.
    ScriptedBullet(std::string n, std::vector<std::string>& log) : name(std::move(n)), _log(log) {}
    void OnUpdate() override {
        ++updates;
        _log.push_back(name);
        // The action comes last, after the name is logged. A bullet that retires itself therefore
        // still appears as updated in that pass.
        if (action) action(*this);
    }
    std::string name;
    int updates = 0;
    std::function<void(ScriptedBullet&)> action;

private:
    std::vector<std::string>& _log;
};

class RegistryTest : public ::testing::Test {
protected:
    // The registry and the returned pointer share ownership, so a bullet that a test keeps can
    // still be examined after the registry has let it go. Without an object there is nothing in
    // the scene to destroy when it is retired.
    std::shared_ptr<ScriptedBullet> Add(const std::string& name, bool withObject = true) {
        auto b = std::make_shared<ScriptedBullet>(name, log);
        if (withObject) b->_bullet = Ref<GameObject>(w.engine.world.CreateObject("Bullet_" + name));
        w.level->AddBullet(b);
        return b;
    }
    BattleWorld w{LevelBattle()};
    std::vector<std::string> log;
};

// Removing an entry at once would shift the later ones and make the loop miss one. In the last
// case c is retired before its turn and must not run; in the others each bullet runs exactly once.
TEST_F(RegistryTest, RetiringDuringThePassSkipsNoOne) {
    struct Case {
        const char* what;
        int retirer;  // index of the bullet whose update retires
        int victim;   // index of the bullet it retires
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"first retires itself", 0, 0, {"a", "b", "c"}},
        {"middle retires itself", 1, 1, {"a", "b", "c"}},
        {"last retires the first", 2, 0, {"a", "b", "c"}},
        {"middle retires the first", 1, 0, {"a", "b", "c"}},
        {"first retires the last", 0, 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left over, retired bullets included, so the counts below
        // start from zero.
        w.level->ClearBulltes();
        log.clear();
        std::vector<std::shared_ptr<ScriptedBullet>> bullets = {Add("a"), Add("b"), Add("c")};
        BulletBase* victim = bullets[c.victim].get();
        // The victim is found by address alone; the vector above keeps it alive for the checks
        // after the pass.
        bullets[c.retirer]->action = [&, victim](ScriptedBullet&) { w.level->DestroyBullet(victim); };
        w.level->UpdateBullets();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(w.level->BulletCount(), 2u);
        EXPECT_FALSE(w.level->HasBullet(victim));
        // The bullet has left the count and the lookup, but waits in the retired list until the
        // next pass.
        EXPECT_EQ(w.level->RetiredBulletCount(), 1u);
        // The next pass updates the two that remain, once each, in registration order.
        log.clear();
        // Otherwise the retirer, if it is still registered, would run its action again in the
        // second pass.
        bullets[c.retirer]->action = nullptr;
        w.level->UpdateBullets();
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(w.level->RetiredBulletCount(), 0u);
    }
}

// The pass has to read the length of the list as it grows: with two bullets at the start, the
// third is reached in the same pass.
TEST_F(RegistryTest, BulletsAddedDuringThePassAreUpdatedInThatPass) {
    auto a = Add("a");
    std::shared_ptr<ScriptedBullet> spawned;
    a->action = [&](ScriptedBullet& self) {
        if (!spawned) spawned = Add("spawned");
        self.action = nullptr;
    };
    Add("b");
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "spawned"}));
    EXPECT_EQ(w.level->BulletCount(), 3u);
}

// Checks the lookup against the moving list. Retiring a shifts b, c and d forward; retiring d and
// b then leaves c, and adding b again puts it behind, so the order becomes c, b. A lookup with
// outdated places would remove the wrong bullet.
TEST_F(RegistryTest, RetiringBetweenPassesKeepsTheOrderAndFindsEachBulletAfterwards) {
    auto a = Add("a");
    auto b = Add("b");
    auto c = Add("c");
    auto d = Add("d");
    w.level->DestroyBullet(a.get());  // between passes: the others move up at the next pass
    w.level->DestroyBullet(a.get());  // a second time does nothing
    EXPECT_FALSE(w.level->HasBullet(a.get()));
    EXPECT_EQ(w.level->BulletCount(), 3u);
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "d"}));
    // After the list closed up, each bullet is still found where it now stands.
    w.level->DestroyBullet(d.get());
    w.level->DestroyBullet(b.get());
    w.level->AddBullet(b);  // a retired bullet may come back, at the end
    log.clear();
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(w.level->HasBullet(c.get()));
    EXPECT_EQ(w.level->BulletCount(), 2u);
    w.level->AddBullet(c);  // already there: not twice
    log.clear();
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
}

// Removal has two stages: the next pass empties the retired list, then a delay of 0.3 seconds
// passes before the scene object is gone.
TEST_F(RegistryTest, RetiredObjectsGoAfterTheNextPassAndADelay) {
    auto a = Add("a");
    GameObject* obj = a->_bullet.Get();
    Ref<GameObject> ref(obj);
    a->action = [&](ScriptedBullet& self) { w.level->DestroyBullet(&self); };
    w.level->DestroyBullet(a.get());  // retired outside a pass
    EXPECT_EQ(w.level->BulletCount(), 0u);
    w.level->DestroyBullet(a.get());  // twice is once
    EXPECT_EQ(w.level->RetiredBulletCount(), 1u);

    w.Frames(1);  // the pass hands the object to a delayed destroy
    EXPECT_EQ(w.level->RetiredBulletCount(), 0u);
    EXPECT_TRUE(ref);
    // Fifteen frames are 0.25 seconds, still inside the delay; the five that follow bring it to
    // about 0.33.
    w.Frames(15);  // 0.25 s
    EXPECT_TRUE(ref);
    w.Frames(5);  // past 0.3 s
    EXPECT_FALSE(ref);
}

// One bullet is live and one is retired, so the pause is tested against both halves of the frame
// pass.
TEST_F(RegistryTest, PauseStopsUpdatesAndRemovals) {
    auto a = Add("a");
    auto b = Add("b");
    Ref<GameObject> bObj = b->_bullet;
    w.level->DestroyBullet(b.get());
    // Set by hand, because this battle was never started and a pause event is only accepted while
    // Running.
    w.level->CurrentLevelState = LevelStates::Running;
    HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
    ASSERT_EQ(w.level->CurrentLevelState, LevelStates::Pause);
    // A second is well beyond the removal delay, so the object would be gone if the pause did not
    // hold the pass back.
    w.Frames(60);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(w.level->RetiredBulletCount(), 1u);
    EXPECT_TRUE(bObj);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Running);
    w.Frames(1);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(w.level->RetiredBulletCount(), 0u);
    w.Frames(30);
    EXPECT_FALSE(bObj);
}

// The three bullets stand for a live one, a retired one and one without an object. Clearing must
// take over the objects from both lists and cope with the empty reference.
TEST_F(RegistryTest, ClearRemovesEveryObjectAfterTheDelay) {
    auto a = Add("a");
    auto b = Add("b");
    auto c = Add("c", false);  // a charge: no object
    Ref<GameObject> aObj = a->_bullet, bObj = b->_bullet;
    w.level->DestroyBullet(b.get());
    w.level->ClearBulltes();
    EXPECT_EQ(w.level->BulletCount(), 0u);
    EXPECT_EQ(w.level->RetiredBulletCount(), 0u);
    w.Frames(1);
    EXPECT_EQ(a->updates, 0);
    EXPECT_TRUE(aObj);
    // Together with the frame before, 21 frames or 0.35 seconds have passed since the clear,
    // beyond the delay of 0.3.
    w.Frames(20);
    EXPECT_FALSE(aObj);
    EXPECT_FALSE(bObj);
}

// The action empties the list the loop is walking through. The loop must notice this and stop, so
// b is not updated although it was next.
TEST_F(RegistryTest, ClearDuringThePassEndsIt) {
    auto a = Add("a");
    auto b = Add("b");
    a->action = [&](ScriptedBullet&) { w.level->ClearBulltes(); };
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(w.level->BulletCount(), 0u);
    w.level->UpdateBullets();
    EXPECT_EQ(log.size(), 1u);
}

// The new bullet takes the first place in the emptied list, a place the pass had already gone by.
// It is updated nonetheless, while b, removed by the clear, is not.
TEST_F(RegistryTest, ABulletFiredAfterAClearInThePassIsUpdatedInIt) {
    auto a = Add("a");
    Add("b");
    std::shared_ptr<ScriptedBullet> fired;
    a->action = [&](ScriptedBullet&) {
        w.level->ClearBulltes();
        fired = Add("fired");
    };
    w.level->UpdateBullets();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "fired"}));
    EXPECT_EQ(w.level->BulletCount(), 1u);
    EXPECT_TRUE(w.level->HasBullet(fired.get()));
}

// The registry must hold a bullet for the length of its own update even when that update removes
// it. Otherwise the rest of the action would run on a destroyed object.
TEST_F(RegistryTest, ABulletLetGoInItsOwnUpdateLivesThroughItWhenTheRegistryIsItsOnlyOwner) {
    struct Case {
        const char* what;
        bool clears;     // clears the registry (else retires itself)
        int passesToGo;  // passes after which the projectile itself is gone
        std::vector<std::string> updated;
    };
    const std::vector<Case> cases = {
        // Held as retired until the next pass removes it.
        {"retires itself", false, 2, {"retires itself", "after"}},
        {"clears the registry", true, 1, {"clears the registry"}},
    };
    for (const Case& c : cases) {
        log.clear();
        std::weak_ptr<ScriptedBullet> watch;
        {
            auto b = Add(c.what);
            // The bullet comes in as a parameter. Capturing b would make the bullet own itself,
            // and it would never be freed.
            b->action = [this, &c](ScriptedBullet& self) {
                if (c.clears)
                    w.level->ClearBulltes();
                else
                    w.level->DestroyBullet(&self);
                self.name += " (done)";  // still its own object (the sanitizer build checks)
                ++self.updates;
            };
            // Only watches: when the block ends and b goes, the registry is the single owner left.
            watch = b;
        }
        Add("after");
        w.level->UpdateBullets();
        EXPECT_EQ(log, c.updated) << c.what;
        // A cleared bullet is gone when the pass ends. One that retired itself stays in the
        // retired list and goes with the second pass.
        EXPECT_EQ(watch.expired(), c.passesToGo == 1) << c.what;
        w.level->UpdateBullets();
        EXPECT_TRUE(watch.expired()) << c.what;
        w.level->ClearBulltes();
    }
}

TEST_F(RegistryTest, OutOfAreaIsMoreThanFiftyUnitsBeyondTheCorners) {
    // The corners come from the tiles, so GetBounds has to run after they are set and before
    // positions are checked.
    w.level->tiles = test::OpenGrid(10, 6, {0.5f, 0.5f});
    w.level->GetBounds();
    // Corners: left_bottom (0.5, 0.5), right_top (9.5, 5.5).
    struct Case {
        Vec2 p;
        bool out;
    };
    // Each side is tried at 49 and 51 units out. On the right, the corner at 9.5 puts the limit at
    // 59.5, so 58.5 is kept and 60.5 is out.
    const std::vector<Case> cases = {
        {{9.5f + 49, 3}, false}, {{9.5f + 51, 3}, true},  {{3, 5.5f + 49}, false},
        {{3, 5.5f + 51}, true},  {{0.5f - 49, 3}, false}, {{0.5f - 51, 3}, true},
        {{3, 0.5f - 49}, false}, {{3, 0.5f - 51}, true},  {{5, 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(w.level->CheckBulletDisapare(c.p), c.out) << c.p.x << "," << c.p.y;
}

TEST_F(RegistryTest, FloatingNumbersArePooledPerKind) {
    w.templates["BloodText_Hit"] = R"({"name": "BloodText_Hit", "transform": {"position": [3, 4, 0]},
        "children": [{"name": "Text", "components": [{"type": "BloodText", "durationSec": 0.5}]}]})";
    w.templates["BloodText_Critical"] =
        R"({"name": "BloodText_Critical", "transform": {"position": [3, 4, 0]},
        "children": [{"name": "Text", "components": [{"type": "BloodText", "durationSec": 0.5}]}]})";
    GameObject* root = w.engine.world.CreateObject("BloodTextRoot");
    // Moved away from the origin so that a local position and a world position cannot be mistaken
    // for one another.
    root->transform().SetPosition({100, 0, 0});
    w.level->BloodTextRoot = Ref<Transform>(&root->transform());

    BloodText* hit = w.level->CreateHitBloodText();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->transform().parent()->localPosition(), Vec3(3, 4, 0));  // keeps its anchor
    BloodText* crit = w.level->CreateCriticalBloodText();
    ASSERT_NE(crit, nullptr);
    // Unlike the hit number, the critical one drops the position of its template and sits exactly
    // on the root.
    EXPECT_EQ(crit->transform().parent()->localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(&crit->transform().parent()->parent()->gameObject(), root);

    int recovered = 0;
    // The number calls this when its time is up; handing it to Release is what makes it idle and
    // ready for reuse.
    hit->Recovery = [&](BloodText& t) {
        ++recovered;
        w.level->FloatingNumbers().Release(BloodTextKind::Hit, t);
    };
    hit->Set({7, 8}, 42);
    EXPECT_EQ(hit->text, "42");
    EXPECT_EQ(hit->transform().parent()->position(), Vec3(7, 8, 0));
    w.Frames(20);  // 0.33 s: still showing
    EXPECT_EQ(recovered, 0);
    EXPECT_TRUE(hit->transform().parent()->gameObject().activeSelf());
    // Together 32 frames, or 0.53 seconds, just past the duration of 0.5.
    w.Frames(12);
    EXPECT_EQ(recovered, 1);
    EXPECT_FALSE(hit->transform().parent()->gameObject().activeSelf());

    // The idle number comes back rather than a new object; the other kind's pool is separate.
    const size_t objects = w.engine.world.ObjectCount();
    EXPECT_EQ(w.level->CreateHitBloodText(), hit);
    EXPECT_EQ(w.engine.world.ObjectCount(), objects);
    // The critical number was never released, so its pool has nothing idle and must make another
    // one.
    EXPECT_NE(w.level->CreateCriticalBloodText(), crit);
}

// Both pools are queues. The release order is deliberately different from the order of creation,
// so neither a stack nor a search by age would pass.
TEST_F(RegistryTest, PoolsHandOutTheirOldestIdleEntryFirst) {
    w.templates["BloodText_Hit"] = R"({"name": "BloodText_Hit",
        "children": [{"name": "Text", "components": [{"type": "BloodText", "durationSec": 0.5}]}]})";
    GameObject* root = w.engine.world.CreateObject("BloodTextRoot");
    w.level->BloodTextRoot = Ref<Transform>(&root->transform());
    BloodText* first = w.level->CreateHitBloodText();
    BloodText* second = w.level->CreateHitBloodText();
    BloodText* third = w.level->CreateHitBloodText();
    ASSERT_TRUE(first && second && third);
    // Idle in this order: second, third, first.
    for (BloodText* t : {second, third, first}) w.level->FloatingNumbers().Release(BloodTextKind::Hit, *t);
    EXPECT_EQ(w.level->CreateHitBloodText(), second);
    EXPECT_EQ(w.level->CreateHitBloodText(), third);
    EXPECT_EQ(w.level->CreateHitBloodText(), first);

    // The spawn warnings' pool too.
    w.templates["RefreshNotice"] = R"({"name": "RefreshNotice"})";
    for (int i = 0; i < 3; ++i) w.level->CreateRefreshNotice(1, {float(i), 0});
    ASSERT_EQ(w.level->Spawns().ActiveNotices().size(), 3u);
    // A copy, because recovering the warnings changes the list it was taken from.
    const std::vector<RefreshNotice*> made = w.level->Spawns().ActiveNotices();
    for (int i : {2, 0, 1}) w.level->RecoveryRefreshNotice(*made[static_cast<size_t>(i)]);
    w.level->RecoveryRefreshNotices();
    ASSERT_EQ(w.level->Spawns().IdleNotices().size(), 3u);
    for (int i : {2, 0, 1}) {
        w.level->CreateRefreshNotice(1, {0, 0});
        // A reused warning is put at the end of the active list, so the last entry is the one just
        // handed out.
        EXPECT_EQ(w.level->Spawns().ActiveNotices().back(), made[static_cast<size_t>(i)]);
    }
}

// The template itself is found, but a number without its text part could show nothing. The caller
// gets null and the log names the absent child.
TEST_F(RegistryTest, AFloatingNumberTemplateWithoutTextIsRefused) {
    w.templates["BloodText_Health"] = R"({"name": "BloodText_Health"})";
    LogCapture capture;
    EXPECT_EQ(w.level->CreateHealthBloodText(), nullptr);
    EXPECT_TRUE(capture.ContainsText("has no child \"Text\""));
}

}  // namespace
}  // namespace cb
