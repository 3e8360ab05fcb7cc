// Movement: the joystick-driven hero, facing, the chasing monster's distance bands, the wanderer's
// waits and wander tiles, and standing still while the level is paused.
#include <cmath>

#include "CharacterFixture.h"
#include "app/Util.h"
#include "platform/input/Joystick.h"
#include "platform/random/Random.h"

namespace cb {
namespace {

using test::CharacterWorld;

TEST_F(CharacterWorld, JoystickMovesTheHeroAndReleasingStopsItAtOnce) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    Vec2 stick{30, -40};
    hero->gameObject().GetComponent<PlayerMoveController>()->joystick = [&] { return stick; };
    Frames(30);
    Vec2 p = Pos(hero);
    EXPECT_EQ(hero->State, HeroCharacterState::WALKING);
    EXPECT_NEAR(p.Magnitude(), 30 * 3.0f / 60, 1e-3);  // 3 units per second for half a second
    EXPECT_NEAR(p.x / p.Magnitude(), 0.6f, 1e-4);      // toward the lower right
    EXPECT_NEAR(p.y / p.Magnitude(), -0.8f, 1e-4);

    stick = {};
    engine.Frame(kStep);
    EXPECT_EQ(hero->State, HeroCharacterState::IDLE);
    EXPECT_EQ(Pos(hero), p);
    Frames(10);
    EXPECT_EQ(Pos(hero), p);
}

TEST_F(CharacterWorld, TheHeroFindsTheFloatingJoystickItself) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    Frames(2);  // no joystick yet: standing
    EXPECT_EQ(Pos(hero), Vec2(0, 0));
    GameObject* other = engine.world.CreateObject("Some Joystick");
    other->AddComponent<Joystick>()->value = {-100, 0};
    GameObject* obj = engine.world.CreateObject("Floating Joystick");
    Joystick* joystick = obj->AddComponent<Joystick>();
    joystick->value = {0, 100};
    Frames(60);
    EXPECT_NEAR(Pos(hero).y, 3.0f, 1e-3);
    EXPECT_NEAR(Pos(hero).x, 0.0f, 1e-5);
}

TEST_F(CharacterWorld, TheModelTurnsOnlyWhenTheHorizontalDirectionChanges) {
    LoadTables();
    HeroCharacter* slime = SpawnMonster(1);
    HeroMovement* m = slime->Movement();
    Transform* model = slime->transform().Find("Model");
    int turns = 0;
    bool last = model->mirrorY();
    auto set = [&](Vec2 dir) {
        m->Set(dir, Pos(slime) + dir);
        if (model->mirrorY() != last) ++turns;
        last = model->mirrorY();
    };
    set({-1, 0});
    EXPECT_TRUE(model->mirrorY());
    EXPECT_TRUE(m->isReverse);
    set({-1, 0.5f});
    set({0, 1});
    set({0, -1});
    EXPECT_TRUE(model->mirrorY());
    EXPECT_EQ(turns, 1);
    set({1, 0});
    EXPECT_FALSE(model->mirrorY());
    EXPECT_EQ(turns, 2);
    // During a dash the model keeps its facing.
    m->Forwarding(true);
    set({-1, 0});
    EXPECT_FALSE(model->mirrorY());
    // A direction shorter than 0.00001 counts as zero.
    m->Forwarding(false);
    m->Set({0.000001f, 0}, Pos(slime));
    EXPECT_EQ(m->_dir, Vec2(0, 0));
}

class ChaseTest : public CharacterWorld {
protected:
    void SetUp() override {
        LoadTables();
        grid = std::make_shared<WanderGrid>();
        CharacterLinks::Of(engine.world).level.Grid = [this] {
            return std::shared_ptr<const WanderGrid>(grid);
        };
        hero = SpawnHero({0, 0});
    }
    float Distance(HeroCharacter* m) { return Vec2::Distance(Pos(m), Pos(hero)); }
    std::shared_ptr<WanderGrid> grid;
    HeroCharacter* hero = nullptr;
};

TEST_F(ChaseTest, ChaserApproachesStopsAndBacksAway) {
    HeroCharacter* slime = SpawnMonster(1, {8, 0});  // near 2, stop 4, far 6; 2 units per second
    engine.Frame(kStep);
    EXPECT_EQ(slime->State, HeroCharacterState::WALKING);
    EXPECT_LT(Pos(slime).x, 8.0f);
    // It stops when it first comes within 4 units.
    float previous = Distance(slime);
    int frames = 0;
    while (slime->State == HeroCharacterState::WALKING && frames++ < 600) {
        previous = Distance(slime);
        engine.Frame(kStep);
    }
    EXPECT_EQ(slime->State, HeroCharacterState::IDLE);
    EXPECT_LE(previous, 4.0f);
    EXPECT_GT(previous, 4.0f - 2.0f / 60 - 1e-4f);
    EXPECT_TRUE(slime->gameObject().GetComponent<HeroAIMoveController>()->IsForward());
    Vec2 stood = Pos(slime);

    // The hero steps back to 5 units: the monster keeps standing.
    hero->transform().SetPosition(Vec3(stood - Vec2(5, 0), 0));
    Frames(60);
    EXPECT_EQ(Pos(slime), stood);
    EXPECT_EQ(slime->State, HeroCharacterState::IDLE);

    // The hero comes to 1.5 units: the monster backs away, re-aiming while inside the near distance,
    // and settles inside the band without coming back.
    hero->transform().SetPosition(Vec3(stood - Vec2(1.5f, 0), 0));
    engine.Frame(kStep);
    EXPECT_EQ(slime->State, HeroCharacterState::WALKING);
    EXPECT_GT(Pos(slime).x, stood.x);
    EXPECT_FALSE(slime->gameObject().GetComponent<HeroAIMoveController>()->IsForward());
    RunFor(3);
    float settled = Distance(slime);
    EXPECT_GE(settled, 3.0f);
    EXPECT_LE(settled, 4.0f + 1e-3f);
    RunFor(2);
    EXPECT_NEAR(Distance(slime), settled, 1e-4);
    // Facing: backing away to the right, it faces right.
    EXPECT_FALSE(slime->transform().Find("Model")->mirrorY());
}

TEST_F(ChaseTest, ChaserWithZeroDistancesAlwaysApproaches) {
    HeroCharacter* rat = SpawnMonster(2, {3, 0});  // 1 unit per second, all distances 0
    RunFor(2);
    EXPECT_NEAR(Distance(rat), 1.0f, 0.02f);
    EXPECT_EQ(rat->State, HeroCharacterState::WALKING);
}

TEST_F(ChaseTest, NoTargetOrNoGridMeansStanding) {
    HeroCharacter* slime = SpawnMonster(1, {8, 0});
    hero->Health()->OnDamage(*hero, 1000, false, 1);  // the hero is dead
    RunFor(1);
    EXPECT_EQ(Pos(slime), Vec2(8, 0));
    EXPECT_EQ(slime->State, HeroCharacterState::IDLE);

    CharacterLinks::Of(engine.world).level.Grid = nullptr;
    hero->ResetHp();
    hero->ChangeState(HeroCharacterState::IDLE);
    HeroCharacter* gridless = SpawnMonster(1, {8, 3});
    RunFor(1);
    EXPECT_EQ(Pos(gridless), Vec2(8, 3));
}

// Before the character's Init the movement only holds the segments the AI gives it: the monster
// neither walks nor changes state; from Init on it chases.
TEST_F(ChaseTest, AMonsterMovesOnlyOnceItsInitBindsTheMovement) {
    GameObject* obj = engine.Instantiate("Monster");
    ASSERT_NE(obj, nullptr);
    auto* monster = obj->GetComponent<HeroCharacter>();
    monster->RoleID = 1;
    HeroMovement* m = obj->GetComponent<HeroMovement>();
    if (!m) m = obj->AddComponent<HeroMovement>();
    obj->transform().SetPosition(Vec3(8, 0, 0));
    EXPECT_FALSE(m->Drives());
    RunFor(1);
    EXPECT_EQ(Pos(monster), Vec2(8, 0));
    EXPECT_EQ(monster->State, HeroCharacterState::IDLE);
    EXPECT_NE(m->_dir, Vec2(0, 0)) << "the AI still hands over its segment";

    monster->Init();
    EXPECT_TRUE(m->Drives());
    EXPECT_EQ(monster->Movement(), m);
    RunFor(1);
    EXPECT_EQ(monster->State, HeroCharacterState::WALKING);
    EXPECT_LT(Pos(monster).x, 8.0f);
}

TEST_F(ChaseTest, PausedLevelHoldsEveryone) {
    HeroCharacter* slime = SpawnMonster(1, {8, 0});
    bool paused = true;
    CharacterLinks::Of(engine.world).level.Pause = [&] { return paused; };
    RunFor(1);
    EXPECT_EQ(Pos(slime), Vec2(8, 0));
    paused = false;
    engine.clock.SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(Pos(slime), Vec2(8, 0));
    engine.clock.SetTimeScale(1);
    Frames(30);
    EXPECT_LT(Pos(slime).x, 8.0f);
}

TEST_F(ChaseTest, WandererWaitsAndPicksTilesWithinItsRadii) {
    // Walkable tiles on the whole-number grid from -10 to 10; the corners bound the area.
    for (int x = -10; x <= 10; ++x)
        for (int y = -10; y <= 10; ++y) grid->walkable.push_back(Vec2(float(x), float(y)));
    grid->leftBottom = {-10, -10};
    grid->rightTop = {10, 10};
    hero->transform().SetPosition({50, 50, 0});  // out of the way
    Random::Instance().Seed(77);

    HeroCharacter* puff = SpawnMonster(3, {1, 1});  // waits 1–3 s, tiles 2–5 units away
    auto* ai = puff->gameObject().GetComponent<HeroAIMoveController>();
    struct Choice {
        double at;
        Vec2 from;
        Vec3 pos;
        float interval;
    };
    std::vector<Choice> choices;
    std::vector<double> walkStarts;
    CharacterLinks::Of(engine.world).presentation.AnimationExcute = [&](HeroCharacter& c) {
        if (&c != puff) return;
        if (c.State == HeroCharacterState::WALKING) walkStarts.push_back(Now());
    };
    auto original = puff->RefreshRandomMove;
    puff->RefreshRandomMove = [&, original] {
        Vec2 from = Pos(puff);
        original();
        choices.push_back({Now(), from, ai->RandomPos, ai->RandomInterval});
    };

    // First it walks to (0, 0): RandomInterval 0 and RandomPos zero at spawn.
    RunFor(1.0);
    ASSERT_FALSE(choices.empty());
    EXPECT_NEAR(choices[0].from.x, 0, 1e-4);
    EXPECT_NEAR(choices[0].from.y, 0, 1e-4);

    RunFor(40);
    ASSERT_GE(choices.size(), 5u);
    for (size_t i = 0; i < choices.size(); ++i) {
        const Choice& c = choices[i];
        EXPECT_GE(c.interval, 1.0f);
        EXPECT_LE(c.interval, 3.0f);
        float d = Vec2::Distance(c.pos.xy(), c.from);
        EXPECT_GE(d, 2.0f - 1e-3f) << i;
        EXPECT_LE(d, 5.0f + 1e-3f) << i;
        EXPECT_GT(c.pos.x, -10);
        EXPECT_LT(c.pos.x, 10);
        EXPECT_GT(c.pos.y, -10);
        EXPECT_LT(c.pos.y, 10);
        EXPECT_EQ(c.pos.x, std::round(c.pos.x));  // a tile centre
        // It stands for the wait, then walks.
        auto next = std::upper_bound(walkStarts.begin(), walkStarts.end(), c.at);
        if (next != walkStarts.end() && i + 1 < choices.size()) {
            EXPECT_NEAR(*next - c.at, c.interval, 2.5 / 60) << i;
        }
        // Arrival at the chosen tile is where the next choice is made from.
        if (i + 1 < choices.size()) {
            EXPECT_NEAR(choices[i + 1].from.x, c.pos.x, 1e-3);
            EXPECT_NEAR(choices[i + 1].from.y, c.pos.y, 1e-3);
        }
    }
}

TEST_F(ChaseTest, AWandererStandingOnItsPointStillMovesOn) {
    hero->transform().SetPosition({50, 50, 0});
    for (int x = -10; x <= 10; ++x)
        for (int y = -10; y <= 10; ++y) grid->walkable.push_back(Vec2(float(x), float(y)));
    grid->leftBottom = {-10, -10};
    grid->rightTop = {10, 10};
    // Spawned exactly on its first wander point (0, 0): it never walks there, so it never turns IDLE
    // by arriving; it must choose its next point anyway.
    HeroCharacter* puff = SpawnMonster(3, {0, 0});
    // Within its longest wait (3 s) and walk (5 units at 2 per second) it has gone somewhere at
    // least 2 units off; where it stands at one moment depends on its draws, so the farthest point
    // reached is what counts.
    float farthest = 0;
    for (int i = 0; i < 60; ++i) {
        RunFor(0.1);
        farthest = std::max(farthest, Pos(puff).Magnitude());
    }
    EXPECT_GT(farthest, 1.9f);

    // In a corner where no tile fits its radii it keeps trying instead of freezing for good.
    grid->walkable = {Vec2(0, 0)};
    HeroCharacter* stuck = SpawnMonster(3, {0.5f, 0});
    auto* ai = stuck->gameObject().GetComponent<HeroAIMoveController>();
    RunFor(2);
    float first = ai->LastRandomTime;
    RunFor(8);
    EXPECT_GT(ai->LastRandomTime, first);
}

TEST_F(ChaseTest, WanderTileChoiceEdges) {
    hero->transform().SetPosition({50, 50, 0});
    HeroCharacter* puff = SpawnMonster(3, {0, 0});
    auto* ai = puff->gameObject().GetComponent<HeroAIMoveController>();
    // Tiles on the border rectangle are excluded; none qualifies: the point stays.
    grid->walkable = {Vec2(3, 0), Vec2(0, 3)};
    grid->leftBottom = {0, 0};
    grid->rightTop = {3, 3};
    ai->RandomPos = {7, 7, 0};
    EXPECT_EQ(ai->GetMovePos(0, 10), Vec3(7, 7, 0));
    grid->walkable = {Vec2(1, 1), Vec2(2, 2)};
    EXPECT_EQ(ai->GetMovePos(2.0f, 2.9f), Vec3(2, 2, 0));
    EXPECT_EQ(ai->GetMovePos(1.0f, 1.5f), Vec3(1, 1, 0));
    ai->pathfinder = nullptr;  // without a grid: its own position
    puff->transform().SetPosition({4, 5, 0});
    EXPECT_EQ(ai->GetMovePos(0, 10), Vec3(4, 5, 0));
}

// The tile choice skips tiles that lie beyond the outer radius along one axis before it measures
// them; the choice must stay the one a measure of every tile gives, with the same draw, also for
// tiles exactly on either radius, along an axis, on a diagonal or off the grid's spacing.
TEST_F(ChaseTest, WanderTileChoiceIsTheOneEveryTileMeasuredGives) {
    hero->transform().SetPosition({50, 50, 0});
    for (int x = -12; x <= 12; ++x)
        for (int y = -12; y <= 12; ++y) grid->walkable.push_back(Vec2(x * 0.5f, y * 0.5f));
    grid->walkable.push_back(Vec2(1e-25f, 0.0f));  // a sliver off the centre: its square vanishes
    grid->leftBottom = {-6, -6};
    grid->rightTop = {6, 6};
    HeroCharacter* puff = SpawnMonster(3, {0, 0});
    auto* ai = puff->gameObject().GetComponent<HeroAIMoveController>();
    const WanderGrid& g = *grid;
    struct Case {
        Vec2 at;
        float min, max;
    };
    const Case cases[] = {
        {{0, 0}, 2.0f, 3.0f},              // tiles exactly on both radii along the axes
        {{0.25f, -0.75f}, 0.0f, 2.5f},     // off the grid's spacing
        {{1, 1}, 1.4142135f, 2.8284271f},  // radii through diagonal tiles
        {{0, 0}, 0.0f, 0.0f},              // the tile it stands on and the sliver
        {{0, 0}, 3.0f, 3.0f},              // a ring of no width
        {{-5.5f, 5.5f}, 0.0f, 100.0f},     // every tile inside the area
        {{0, 0}, 20.0f, 30.0f},            // none: the point stays
        {{3, 0}, 2.0f, 1.0f},              // radii the wrong way round: none
    };
    for (const Case& c : cases) {
        puff->transform().SetPosition(Vec3(c.at, 0));
        const Vec2 me = puff->transform().position().xy();
        std::vector<Vec2> expected;
        for (Vec2 tile : g.walkable) {
            if (!(tile.x > g.leftBottom.x && tile.x < g.rightTop.x && tile.y > g.leftBottom.y &&
                  tile.y < g.rightTop.y))
                continue;
            const float d = Vec2::Distance(tile, me);
            if (d >= c.min && d <= c.max) expected.push_back(tile);
        }
        for (uint64_t seed = 1; seed <= 6; ++seed) {  // several draws, so every candidate counts
            ai->RandomPos = {99, 99, 0};
            Random::Instance().Seed(seed);
            const Vec3 chosen = ai->GetMovePos(c.min, c.max);
            Random::Instance().Seed(seed);
            Vec3 want(99, 99, 0);
            if (!expected.empty())
                want = Vec3(
                    expected[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(expected.size())))], 0);
            EXPECT_EQ(chosen, want) << "at " << c.at.x << "," << c.at.y << " radii " << c.min << ".." << c.max
                                    << " of " << expected.size() << " seed " << seed;
        }
    }
}

}  // namespace
}  // namespace cb
