// The animation controller through real frames: controllers and clips packed into a real archive
// as "anim" assets, animated nodes built from real templates, time from the engine's clock.
#include "platform/anim/UiAnimator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimProperties.h"
#include "platform/anim/AnimRegistration.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

namespace cb {
namespace {

using Json = nlohmann::json;

// A component of the tests' own with a colour, made animatable the way widgets do it.
class Tint : public Component {
public:
    // Starts opaque white, so a colour track that begins at black shows as soon as it is applied.
    Color color = Color::White();
};

// A clip of one second moving "Icon" from x = 0 to x = 100.
Json SlideClip(bool loop = false, float length = 1) {
    // The second key sits at the clip's length, so x is always 100 times the share played: 0.25 s
    // of a one-second clip gives 25. Each key is a [time, value] pair; since its first element is
    // a number, the JSON library keeps it as an array and does not make an object of it.
    return {{"length", length},
            {"loop", loop},
            {"tracks",
             {{{"path", "Icon"},
               {"type", "RectTransform"},
               {"property", "anchoredPosition.x"},
               {"keys", {{0, 0}, {length, 100}}}}}}};
}

// A test fills `anims`, adds templates, calls Pack and then makes animators. Pack has to come
// before Make, because an animator looks up its controller as soon as it is instantiated.
class UiAnimatorTest : public ::testing::Test {
protected:
    UiAnimatorTest() {
        RegisterUiComponentTypes();
        RegisterAnimComponentTypes();
        // Two registrations are needed: this one lets a template name the component, the next lets
        // a clip's track find its colour.
        ComponentRegistry::Instance().Register<Tint>("Tint").Field("color", &Tint::color);
        AnimProperties::Instance().Colour<Tint>("Tint", "color", &Tint::color);
        // The map is searched when a template is asked for, so templates added after construction
        // are found too.
        engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
            auto it = templates.find(name);
            if (it == templates.end()) return std::nullopt;
            return it->second;
        });
    }
    // The default library outlives the fixture, and the source set in Pack captures `this`.
    // Clearing it keeps later tests from reading through a destroyed fixture.
    ~UiAnimatorTest() override { AnimLibrary::Default().SetSource(nullptr); }

    // Packs `anims` into an archive in memory and lets the animators read from it.
    void Pack() {
        // A failed assertion leaves Pack but not the test that called it, so the failures that
        // follow in the test may stem from here.
        ArchiveWriter writer;
        std::string error;
        for (auto& [name, doc] : anims) {
            std::string text = doc.dump();
            ASSERT_TRUE(writer.Add(AssetKind::Anim, name, "anim/" + name + ".json",
                                   std::vector<uint8_t>(text.begin(), text.end()), name, &error))
                << error;
        }
        auto bytes = writer.Build(&error);
        ASSERT_TRUE(bytes) << error;
        archive = Archive::OpenFromMemory(std::move(*bytes), &error, "anim test archive");
        ASSERT_TRUE(archive) << error;
        // The source reads through the member, so the archive must stay alive for as long as
        // animators may load from it.
        AnimLibrary::Default().SetSource(
            [this](const std::string& name) { return archive->ReadText(AssetKind::Anim, name); });
    }

    // A template "name": a panel with the animator, a child "Icon" and below it "Glow" (tinted).
    void AddTemplate(const std::string& name, const std::string& controller,
                     Json animatorFields = Json::object()) {
        // The type and controller are set after the extra fields are copied, so those fields
        // cannot override them.
        Json animator = animatorFields;
        animator["type"] = "UiAnimator";
        animator["controller"] = controller;
        // The root is called "Panel" whatever the template's name, which is why the expected log
        // lines speak of 'Panel'. Track paths start below this root: "Icon", "Icon/Glow", and ""
        // for the root itself.
        Json doc = {{"name", "Panel"},
                    {"rect", {{"sizeDelta", {400, 300}}}},
                    {"components", Json::array({animator})},
                    {"children",
                     {{{"name", "Icon"},
                       {"rect", {{"sizeDelta", {100, 100}}}},
                       {"children", {{{"name", "Glow"}, {"components", {{{"type", "Tint"}}}}}}}}}}};
        templates[name] = doc.dump();
    }

    // Gives null both when the template cannot be instantiated and when it has no animator on its
    // root.
    UiAnimator* Make(const std::string& templateName) {
        GameObject* go = engine.Instantiate(templateName);
        if (!go) return nullptr;
        return go->GetComponent<UiAnimator>();
    }

    // A quarter of a second is exact in binary, so four default frames add up to exactly one
    // second and tests can hit key times without rounding.
    void Frames(int count, double dt = 0.25) {
        for (int i = 0; i < count; ++i) engine.Frame(dt);
    }

    // Dereferences without a check, so it is for animators from AddTemplate, whose nodes all have
    // an "Icon" child.
    static RectTransform& Icon(UiAnimator* a) {
        return *RectTransform::Of(a->transform().Find("Icon")->gameObject());
    }

    Engine engine;
    std::map<std::string, std::string> templates;
    std::map<std::string, Json> anims;
    std::unique_ptr<Archive> archive;
};

// Each controller goes from Idle to Go on a single condition. The animator is checked with the
// default value, then after a change that just misses, then after one that fits.
TEST_F(UiAnimatorTest, EachConditionKindTakesItsTransitionOnlyWhenItHolds) {
    struct Case {
        const char* what;
        const char* type;
        Json defaultValue;
        Json condition;                         // without "parameter"
        // For the numeric comparisons this probes the edge: "greater" than 2 must not hold at 2,
        // nor "less" than 0.5 at 0.5.
        std::function<void(UiAnimator&)> miss;  // a change that must not fire
        std::function<void(UiAnimator&)> hit;   // the change that fires
    };
    // Each default must fail its own condition, or Idle would be left in the first frame. That is
    // why "less" starts at 1 and "false" starts at true.
    const Case cases[] = {
        {"greater",
         "int",
         0,
         {{"mode", "greater"}, {"value", 2}},
         [](UiAnimator& a) { a.SetInteger("p", 2); },
         [](UiAnimator& a) { a.SetInteger("p", 3); }},
        {"less",
         "float",
         1,
         {{"mode", "less"}, {"value", 0.5}},
         [](UiAnimator& a) { a.SetFloat("p", 0.5f); },
         [](UiAnimator& a) { a.SetFloat("p", 0.25f); }},
        {"equals",
         "int",
         0,
         {{"mode", "equals"}, {"value", 2}},
         [](UiAnimator& a) { a.SetInteger("p", 3); },
         [](UiAnimator& a) { a.SetInteger("p", 2); }},
        {"notEquals",
         "int",
         0,
         {{"mode", "notEquals"}, {"value", 0}},
         [](UiAnimator& a) { a.SetInteger("p", 0); },
         [](UiAnimator& a) { a.SetInteger("p", -1); }},
        {"true",
         "bool",
         false,
         {{"mode", "true"}},
         [](UiAnimator& a) { a.SetBool("p", false); },
         [](UiAnimator& a) { a.SetBool("p", true); }},
        {"false",
         "bool",
         true,
         {{"mode", "false"}},
         [](UiAnimator& a) { a.SetBool("p", true); },
         [](UiAnimator& a) { a.SetBool("p", false); }},
        {"trigger",
         "trigger",
         false,
         {{"mode", "true"}},
         [](UiAnimator& a) { a.ResetTrigger("p"); },
         [](UiAnimator& a) { a.SetTrigger("p"); }},
    };
    for (const Case& c : cases) {
        std::string name = std::string("Cond_") + c.what;
        Json condition = c.condition;
        condition["parameter"] = "p";
        // Json::array makes the list of one condition explicit, since braces around a single JSON
        // value can be taken as a plain copy of it.
        anims[name] = {
            {"parameters", {{{"name", "p"}, {"type", c.type}, {"default", c.defaultValue}}}},
            {"states", {{{"name", "Idle"}, {"clip", SlideClip(true)}}, {{"name", "Go"}}}},
            {"transitions", {{{"from", "Idle"}, {"to", "Go"}, {"conditions", Json::array({condition})}}}}};
        AddTemplate(name, name);
    }
    Pack();
    LogCapture log;
    for (const Case& c : cases) {
        UiAnimator* a = Make(std::string("Cond_") + c.what);
        ASSERT_NE(a, nullptr) << c.what;
        Frames(1);
        EXPECT_TRUE(a->IsInState("Idle")) << c.what << ": the default value must not fire";
        c.miss(*a);
        // The clip loops, so the extra frames cannot end the state; a change of state here could
        // come only from the condition.
        Frames(2);
        EXPECT_TRUE(a->IsInState("Idle")) << c.what;
        c.hit(*a);
        Frames(1);
        EXPECT_TRUE(a->IsInState("Go")) << c.what;
    }
    // The streamed part is evaluated only when the check fails, so [0] is not reached on an empty
    // list.
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << log.Messages(LogLevel::Warning)[0];
}

// "*" starts a transition from whichever state is current. Flash is its target, so a trigger set
// while Flash plays finds no transition to take and waits until the state has changed.
TEST_F(UiAnimatorTest, TriggersAreConsumedAndAnyStateTransitionsDoNotReenterTheirTarget) {
    anims["Trig"] = {
        {"parameters", {{{"name", "hit"}, {"type", "trigger"}}, {{"name", "reset"}, {"type", "bool"}}}},
        {"states", {{{"name", "Idle"}}, {{"name", "Flash"}, {"clip", SlideClip(true)}}}},
        {"transitions",
         {{{"from", "*"}, {"to", "Flash"}, {"conditions", {{{"parameter", "hit"}, {"mode", "true"}}}}},
          {{"from", "Flash"},
           {"to", "Idle"},
           {"conditions", {{{"parameter", "reset"}, {"mode", "true"}}}}}}}};
    AddTemplate("Trig", "Trig");
    Pack();
    UiAnimator* a = Make("Trig");
    a->SetTrigger("hit");
    EXPECT_TRUE(a->GetBool("hit"));
    Frames(1);
    EXPECT_TRUE(a->IsInState("Flash"));
    EXPECT_FALSE(a->GetBool("hit")) << "taking the transition uses the trigger up";
    Frames(2);
    // The frame that enters Flash also plays it: 0.25 s from that frame and two more of 0.25 s
    // give 0.75 s.
    EXPECT_FLOAT_EQ(a->stateTime(), 0.75f) << "no restart of the state it is already in";
    a->SetTrigger("hit");
    Frames(1);
    EXPECT_FLOAT_EQ(a->stateTime(), 0.0f) << "0.75 + 0.25 wrapped: still playing, not restarted";
    // GetBool reads a trigger like a bool, which lets the test tell a waiting trigger from a used
    // one.
    EXPECT_TRUE(a->GetBool("hit")) << "a trigger no transition took stays set";
    a->SetBool("reset", true);
    // "hit" is still waiting, yet the frame ends in Idle: one frame takes one transition, and the
    // trigger gets its turn in the next.
    Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
    Frames(1);
    EXPECT_TRUE(a->IsInState("Flash")) << "the waiting trigger fires from the new state";
}

// The condition holds from the start through its default, so the exit time alone keeps the
// animator in Intro.
TEST_F(UiAnimatorTest, ExitTimeHoldsTheTransitionUntilTheStateHasPlayedThatShare) {
    anims["Exit"] = {{"parameters", {{{"name", "go"}, {"type", "bool"}, {"default", true}}}},
                     {"states", {{{"name", "Intro"}, {"clip", SlideClip()}}, {{"name", "Rest"}}}},
                     {"transitions",
                      {{{"from", "Intro"},
                        {"to", "Rest"},
                        {"exitTime", 1},
                        {"conditions", {{{"parameter", "go"}, {"mode", "true"}}}}}}}};
    AddTemplate("Exit", "Exit");
    Pack();
    UiAnimator* a = Make("Exit");
    Frames(4);  // 1 s: the intro has reached its end and shows it
    EXPECT_TRUE(a->IsInState("Intro"));
    EXPECT_EQ(a->normalizedTime(), 1.0f);
    EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, 100);
    // Transitions are checked before the frame's time is added. The fourth frame still saw 0.75
    // and then played to 1; the fifth sees 1 and leaves.
    Frames(1);
    EXPECT_TRUE(a->IsInState("Rest"));
}

// Waiting code may compare the time with 1, so the end of a clip has to be exactly 1 and not a
// value just below it. A looping clip has no such end.
TEST_F(UiAnimatorTest, NonLoopingClipReportsExactlyOneAtItsEndAndALoopingOneWraps) {
    anims["Once"] = {{"states", {{{"name", "Show"}, {"clip", SlideClip(false, 0.3f)}}}}};
    anims["Loop"] = {{"states", {{{"name", "Spin"}, {"clip", SlideClip(true)}}}}};
    AddTemplate("Once", "Once");
    AddTemplate("Loop", "Loop");
    Pack();

    UiAnimator* once = Make("Once");
    EXPECT_EQ(once->normalizedTime(), 0.0f);
    int framesToEnd = 0;
    for (int i = 1; i <= 30; ++i) {
        Frames(1, 1.0 / 60);  // 0.3 s is no whole number of float frame times
        EXPECT_LE(once->normalizedTime(), 1.0f);
        if (framesToEnd == 0 && once->normalizedTime() >= 1.0f) framesToEnd = i;
    }
    // 0.3 s at 60 frames a second is 18 frames. A rounding error left in the sum would make it 19.
    EXPECT_EQ(framesToEnd, 18);
    EXPECT_EQ(once->normalizedTime(), 1.0f);
    EXPECT_EQ(once->progress(), 1.0f);
    EXPECT_TRUE(once->finished());
    EXPECT_FLOAT_EQ(Icon(once).anchoredPosition.x, 100);

    UiAnimator* loop = Make("Loop");
    // Quarter-second steps through a one-second loop; the fourth lands on the end, which already
    // counts as the start of the next round, so x is 0 there and not 100.
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (float want : expected) {
        Frames(1);
        EXPECT_FLOAT_EQ(loop->normalizedTime(), want);
        EXPECT_FLOAT_EQ(Icon(loop).anchoredPosition.x, want * 100);
    }
    // progress() keeps counting where normalizedTime() wraps: five frames of 0.25 s make 1.25.
    EXPECT_FLOAT_EQ(loop->progress(), 1.25f) << "one loop done, a quarter of the next";
    EXPECT_FALSE(loop->finished());
}

TEST_F(UiAnimatorTest, AControllerNamedInTheTemplateLoadsWhateverTheLengthOfItsName) {
    // Names past the short-string size live on the heap, where a freed name would show.
    for (const std::string name : {"Short", "Battle_Main_Time_Change_Controller_With_A_Long_Name"}) {
        anims[name] = {{"states", {{{"name", "Show"}, {"clip", SlideClip(false, 0.3f)}}}}};
        AddTemplate(name, name);
    }
    Pack();
    for (const std::string name : {"Short", "Battle_Main_Time_Change_Controller_With_A_Long_Name"}) {
        UiAnimator* a = Make(name);
        ASSERT_NE(a, nullptr);
        // No frame has run yet, so the controller must have been loaded and its state entered
        // during instantiation.
        EXPECT_NE(a->controllerAsset(), nullptr) << name;
        EXPECT_EQ(a->controller, name);
        EXPECT_EQ(a->currentState(), "Show") << name;
    }
}

// With a negative speed normalizedTime() falls from 1 to 0 while progress() still rises from 0 to
// 1, so code waiting for the end can use progress() or finished() in either direction.
TEST_F(UiAnimatorTest, NegativeSpeedPlaysFromTheEndBackToZero) {
    anims["Back"] = {{"states", {{{"name", "Show"}, {"clip", SlideClip()}}}}};
    AddTemplate("Back", "Back", {{"speed", -1}});
    Pack();
    UiAnimator* a = Make("Back");
    EXPECT_EQ(a->normalizedTime(), 1.0f) << "starts at the clip's end";
    EXPECT_EQ(a->progress(), 0.0f);
    EXPECT_FALSE(a->finished());

    // The fourth frame reaches the start and the fifth stays there: time is held at 0 and does not
    // turn negative or wrap.
    const float x[] = {75, 50, 25, 0, 0};
    for (float want : x) {
        Frames(1);
        EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, want);
        EXPECT_FLOAT_EQ(a->normalizedTime(), want / 100);
        EXPECT_FLOAT_EQ(a->progress(), 1 - want / 100);
    }
    EXPECT_EQ(a->normalizedTime(), 0.0f);
    EXPECT_EQ(a->progress(), 1.0f);
    EXPECT_TRUE(a->finished());

    // Forwards again from the start, the way a countdown restarts its pulse.
    a->speed = 1;
    ASSERT_TRUE(a->Play("Show"));
    Frames(2);
    EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, 50);
    EXPECT_FALSE(a->finished());
    a->speed = -1;
    // Begins at 0.5 instead of the end that a negative speed would otherwise start from; one frame
    // back gives 0.25, so x is 25.
    ASSERT_TRUE(a->Play("Show", 0.5f));
    Frames(1);
    EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, 25);
}

// One clip drives six tracks of different kinds, and each row of the table gives the values they
// must all have at one moment.
TEST_F(UiAnimatorTest, LinearAndSteppedKeysAsATable) {
    Json keys = {{0, 0}, {1, 10}, {3, 30}};
    // The position keys lie on one straight line of 10 per second, so linear x is 10 times the
    // time while stepped y stays at the last key passed. In the sizeDelta track one key carries
    // its own "stepped": the value stays 10 from 1 s up to 2 s, jumps to 20 and then falls in a
    // line to 0 at 3 s.
    anims["Keys"] = {
        {"states",
         {{{"name", "Play"},
           {"clip",
            {{"tracks",
              {{{"path", "Icon"},
                {"type", "RectTransform"},
                {"property", "anchoredPosition.x"},
                {"keys", keys}},
               {{"path", "Icon"},
                {"type", "RectTransform"},
                {"property", "anchoredPosition.y"},
                {"interpolation", "stepped"},
                {"keys", keys}},
               {{"path", "Icon"},
                {"type", "RectTransform"},
                {"property", "sizeDelta.x"},
                {"keys",
                 {{0, 0}, {{"time", 1}, {"value", 10}, {"interpolation", "stepped"}}, {2, 20}, {3, 0}}}},
               {{"path", "Icon/Glow"},
                {"type", "Tint"},
                {"property", "color"},
                {"keys", {{0, "#000000"}, {2, {1, 1, 1, 0.5}}}}},
               {{"path", "Icon/Glow"},
                {"type", "GameObject"},
                {"property", "active"},
                {"keys", {{0, true}, {1.5, false}, {2.5, true}}}},
               {{"path", ""},
                {"type", "Transform"},
                {"property", "localRotation"},
                {"keys", {{0, 0}, {3, 90}}}}}}}}}}}};
    AddTemplate("Keys", "Keys");
    Pack();
    LogCapture log;
    UiAnimator* a = Make("Keys");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->stateLength(), 3) << "the last key's time when no length is given";
    // Found once before playing and kept, because the clip only hides this node and does not
    // destroy it.
    GameObject& glow = a->transform().Find("Icon/Glow")->gameObject();

    struct Row {
        float time, linear, stepped, mixed, grey, alpha;
        bool glowActive;
    };
    // At 0.25 s the colour is an eighth of its way through two seconds: grey 0.125, and alpha 1 -
    // 0.5 * 0.125 = 0.9375. "active" flips exactly at its key times, and the rows with a hidden
    // Glow show that its colour still follows the track.
    const Row rows[] = {
        {0.25f, 2.5f, 0, 2.5f, 0.125f, 0.9375f, true},
        {0.5f, 5, 0, 5, 0.25f, 0.875f, true},
        {1.0f, 10, 10, 10, 0.5f, 0.75f, true},
        {1.5f, 15, 10, 10, 0.75f, 0.625f, false},
        {2.0f, 20, 10, 20, 1, 0.5f, false},
        {2.5f, 25, 10, 10, 1, 0.5f, true},
        {3.0f, 30, 30, 0, 1, 0.5f, true},
    };
    float time = 0;
    for (const Row& r : rows) {
        // Rows are unevenly spaced, so frames run until the row's time is reached; quarters add up
        // exactly, so it is met and not passed.
        while (time < r.time) {
            Frames(1);
            time += 0.25f;
        }
        SCOPED_TRACE(testing::Message() << "at " << r.time << " s");
        EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, r.linear);
        EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.y, r.stepped);
        EXPECT_FLOAT_EQ(Icon(a).sizeDelta.x, r.mixed);
        Color c = glow.GetComponent<Tint>()->color;
        EXPECT_FLOAT_EQ(c.r, r.grey);
        EXPECT_FLOAT_EQ(c.b, r.grey);
        EXPECT_FLOAT_EQ(c.a, r.alpha);
        EXPECT_EQ(glow.activeSelf(), r.glowActive);
        // 90 degrees in three seconds are 30 a second, turned on the animator's own node.
        EXPECT_FLOAT_EQ(a->transform().localRotation(), r.time * 30);
    }
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
}

// Both animators play the same clip asset, so new curves for one must go into a copy of its own
// and leave the other and the library's clip alone.
TEST_F(UiAnimatorTest, ReplacedPositionCurvesAimOneAnimatorOnlyAndTakeEffectAtOnce) {
    Json still = {{"length", 0.5},
                  {"tracks",
                   {{{"path", "Icon"},
                     {"type", "RectTransform"},
                     {"property", "anchoredPosition.x"},
                     {"keys", {{0, 0}, {0.5, 0}}}}}}};
    // Packed as an asset of its own and named by the state, in contrast to the clips written
    // inside a controller in most other tests.
    anims["Shop_Appear"] = still;
    anims["Shop"] = {{"parameters", {{{"name", "open"}, {"type", "bool"}}}},
                     {"states", {{{"name", "Closed"}}, {{"name", "Appear"}, {"clip", "Shop_Appear"}}}},
                     {"transitions",
                      {{{"from", "Closed"},
                        {"to", "Appear"},
                        {"conditions", {{{"parameter", "open"}, {"mode", "true"}}}}}}}};
    AddTemplate("Shop", "Shop");
    Pack();
    UiAnimator* aimed = Make("Shop");
    UiAnimator* other = Make("Shop");
    ASSERT_EQ(aimed->clips().size(), 1u);
    EXPECT_EQ(aimed->clips()[0]->name, "Shop_Appear");
    EXPECT_FLOAT_EQ(aimed->clips()[0]->length, 0.5f);

    // An unknown clip name is refused with false and changes nothing that the later checks see.
    EXPECT_FALSE(aimed->SetAnchoredPositionCurves("No_Such_Clip", "Icon", {1, 1}, {0, 0}));
    // The vectors are the start and end positions. The x track exists and is replaced; the clip
    // has no y track, so one is added.
    ASSERT_TRUE(aimed->SetAnchoredPositionCurves("Shop_Appear", "Icon", {300, -200}, {10, 20}));
    aimed->SetBool("open", true);
    other->SetBool("open", true);
    Frames(1);
    ASSERT_TRUE(aimed->IsInState("Appear"));
    // One frame is half of the 0.5 s clip: x is midway from 300 to 10, which is 155, and y midway
    // from -200 to 20, which is -90.
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.x, 155);
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.y, -90);
    EXPECT_FLOAT_EQ(Icon(other).anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(Icon(other).anchoredPosition.y, 0) << "the y track was only added to the aimed copy";
    Frames(1);
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.x, 10);
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.y, 20);
    EXPECT_EQ(aimed->normalizedTime(), 1.0f);

    // Aimed again while its state is showing: the next frame follows the new curves.
    ASSERT_TRUE(aimed->SetAnchoredPositionCurves("Shop_Appear", "Icon", {0, 0}, {50, 60}));
    // The clip has ended and stays at its last key, so the new end point shows at once without a
    // restart.
    Frames(1);
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.x, 50);
    EXPECT_FLOAT_EQ(Icon(aimed).anchoredPosition.y, 60);
    // The shared clip is as it was read.
    auto shared = AnimLibrary::Default().Clip("Shop_Appear");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->tracks.size(), 1u);
    // A plain number is kept in the first component of the key's value, hence `.r` for an x
    // position.
    EXPECT_FLOAT_EQ(shared->tracks[0].keys[0].value.r, 0);
}

// Two animators share each faulty controller, to tell faults reported once per document from those
// reported once per animator.
TEST_F(UiAnimatorTest, MissingControllerClipOrNodeIsLoggedOnceAndNothingBreaks) {
    anims["Holey"] = {
        {"parameters", {{{"name", "go"}, {"type", "bool"}}}},
        {"states",
         {{{"name", "Idle"},
           {"clip",
            {{"tracks",
              {{{"path", "Nowhere"},
                {"type", "RectTransform"},
                {"property", "anchoredPosition.x"},
                {"keys", {{0, 0}, {1, 1}}}}}}}}},
          {{"name", "Show"}, {"clip", "Gone"}}}},
        {"transitions",
         {{{"from", "Idle"}, {"to", "Show"}, {"conditions", {{{"parameter", "go"}, {"mode", "true"}}}}}}}};
    anims["AlsoHoley"] = {{"states", {{{"name", "Show"}, {"clip", "Gone"}}}}};
    AddTemplate("NoController", "Missing");
    AddTemplate("Holey", "Holey");
    AddTemplate("AlsoHoley", "AlsoHoley");
    Pack();
    // Capturing starts before Make because the loading messages are written during instantiation.
    LogCapture log;
    UiAnimator* none1 = Make("NoController");
    UiAnimator* none2 = Make("NoController");
    UiAnimator* holey1 = Make("Holey");
    UiAnimator* holey2 = Make("Holey");
    UiAnimator* alsoHoley = Make("AlsoHoley");
    ASSERT_TRUE(none1 && none2 && holey1 && holey2 && alsoHoley);
    Frames(3);
    none1->SetBool("go", true);
    EXPECT_FALSE(none1->Play("Show"));
    // The same unknown name three times on one animator must give a single line.
    for (int i = 0; i < 3; ++i) holey1->SetBool("nope", true);
    holey1->SetBool("go", true);
    holey2->SetBool("go", true);
    Frames(3);

    EXPECT_EQ(log.Count("Animation controller 'Missing' is not in the archive"), 1u);
    EXPECT_EQ(log.Count("Animation clip 'Gone' is not in the archive"), 1u) << "asked for by two controllers";
    EXPECT_EQ(
        log.Count("Animation controller 'Holey': state 'Show' plays clip 'Gone', which could not be loaded"),
        1u);
    // A clip written inside a state goes by the state's name, so the message says 'Idle'. Whether
    // a node is missing depends on the animator's own children, so each animator reports it.
    EXPECT_EQ(
        log.Count("Animation clip 'Idle' of 'Panel' animates RectTransform.anchoredPosition.x of 'Nowhere', "
                  "which is not there"),
        2u)
        << "once for each of the two animators";
    EXPECT_EQ(log.Count("Animator of 'Panel' has no parameter 'nope'"), 1u);
    EXPECT_EQ(
        log.Count("Animation controller 'AlsoHoley': state 'Show' plays clip 'Gone', which could not be "
                  "loaded"),
        1u);
    // The counts above add up to seven (1 + 1 + 1 + 2 + 1 + 1), so nothing else was logged, not
    // even for setting "go" without a controller.
    EXPECT_EQ(log.Lines().size(), 7u);

    // Nothing to play counts as done, so whoever waits for it goes on.
    EXPECT_EQ(none1->normalizedTime(), 1.0f);
    EXPECT_TRUE(none1->finished());
    // The transition is taken although the clip is missing; the state then counts as played to its
    // end.
    EXPECT_TRUE(holey1->IsInState("Show"));
    EXPECT_EQ(holey1->normalizedTime(), 1.0f);
}

TEST_F(UiAnimatorTest, MistakesInADocumentAreReportedWhenItIsReadAndTheRestStillPlays) {
    // Five mistakes lie beside sound entries: a parameter of unknown type, a property that does
    // not exist, a text as a number key, an unknown target state, and "greater" on a bool. The y
    // track and the transition on "n" are correct and must survive.
    anims["Typos"] = {{"parameters",
                       {{{"name", "n"}, {"type", "int"}},
                        {{"name", "b"}, {"type", "bool"}},
                        {{"name", "x"}, {"type", "vector"}}}},
                      {"states",
                       {{{"name", "Idle"},
                         {"clip",
                          {{"length", 1},
                           {"tracks",
                            {{{"path", "Icon"},
                              {"type", "RectTransform"},
                              {"property", "anchoredPosition.z"},
                              {"keys", {{0, 0}, {1, 1}}}},
                             {{"path", "Icon"},
                              {"type", "RectTransform"},
                              {"property", "anchoredPosition.x"},
                              {"keys", {{0, "red"}}}},
                             {{"path", "Icon"},
                              {"type", "RectTransform"},
                              {"property", "anchoredPosition.y"},
                              {"keys", {{0, 0}, {1, 100}}}}}}}}},
                        {{"name", "Next"}}}},
                      {"transitions",
                       {{{"from", "Idle"}, {"to", "Nowhere"}},
                        {{"from", "Idle"},
                         {"to", "Next"},
                         {"conditions", {{{"parameter", "b"}, {"mode", "greater"}, {"value", 1}}}}},
                        {{"from", "Idle"},
                         {"to", "Next"},
                         {"conditions", {{{"parameter", "n"}, {"mode", "equals"}, {"value", 3}}}}}}}};
    AddTemplate("Typos", "Typos");
    Pack();
    LogCapture log;
    UiAnimator* a = Make("Typos");
    UiAnimator* b = Make("Typos");
    ASSERT_TRUE(a && b);
    // The order matters, since the matcher compares element by element: parameters first, then the
    // clip's tracks, then transitions. The JSON library writes object keys sorted, so "mode" comes
    // before "parameter" here though the document has them the other way round.
    const char* expected[] = {
        "Animation controller 'Typos': a parameter needs a name and a type (int, float, bool or trigger): "
        "{\"name\":\"x\",\"type\":\"vector\"}",
        "Animation controller 'Typos': clip 'Idle': track 'Icon' RectTransform.anchoredPosition.z: no such "
        "animatable "
        "property",
        "Animation controller 'Typos': clip 'Idle': track 'Icon' RectTransform.anchoredPosition.x: a key's "
        "value is of "
        "the wrong kind: [0,\"red\"]",
        "Animation controller 'Typos': transition Idle -> Nowhere names a state that does not exist",
        "Animation controller 'Typos': transition Idle -> Next: condition on 'b' has a mode that does not "
        "fit it: "
        "{\"mode\":\"greater\",\"parameter\":\"b\",\"value\":1}",
    };
    EXPECT_THAT(log.Messages(LogLevel::Warning), testing::ElementsAreArray(expected))
        << "once for both instances";
    Frames(2);
    // Two frames are half of the one-second track from 0 to 100.
    EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.y, 50) << "the sound track plays";
    EXPECT_TRUE(a->IsInState("Idle")) << "the dropped transitions never fire";
    a->SetInteger("n", 3);
    Frames(1);
    EXPECT_TRUE(a->IsInState("Next"));
}

// Both templates use one controller and differ in the unscaledTime field alone; triggers belong to
// the single animator, so "stop" reaches just the scaled one.
TEST_F(UiAnimatorTest, TimeScaleZeroFreezesAGameTimeAnimatorButNotAnUnscaledOne) {
    anims["Pulse"] = {{"parameters", {{{"name", "stop"}, {"type", "trigger"}}}},
                      {"states", {{{"name", "Pulse"}, {"clip", SlideClip(true)}}, {{"name", "Still"}}}},
                      {"transitions",
                       {{{"from", "Pulse"},
                         {"to", "Still"},
                         {"conditions", {{{"parameter", "stop"}, {"mode", "true"}}}}}}}};
    AddTemplate("Scaled", "Pulse");
    AddTemplate("Unscaled", "Pulse", {{"unscaledTime", true}});
    Pack();
    UiAnimator* scaled = Make("Scaled");
    UiAnimator* unscaled = Make("Unscaled");
    Frames(1);
    EXPECT_FLOAT_EQ(Icon(scaled).anchoredPosition.x, 25);

    engine.clock.SetTimeScale(0);
    // Set while time stands still, the trigger has to wait and not be lost: it fires in the first
    // frame after the scale is back at 1.
    scaled->SetTrigger("stop");
    Frames(2);
    EXPECT_FLOAT_EQ(Icon(scaled).anchoredPosition.x, 25);
    EXPECT_FLOAT_EQ(scaled->normalizedTime(), 0.25f);
    EXPECT_TRUE(scaled->IsInState("Pulse")) << "no transition while paused";
    // One frame before the pause and two during it, 0.25 each, bring x to 75.
    EXPECT_FLOAT_EQ(Icon(unscaled).anchoredPosition.x, 75);

    engine.clock.SetTimeScale(1);
    Frames(1);
    EXPECT_TRUE(scaled->IsInState("Still"));
}

// Hiding a node resets its animator's state, time and parameters, so an effect can be shown again
// without leftovers from its last run.
TEST_F(UiAnimatorTest, ShowingANodeAgainStartsItsAnimatorAfresh) {
    anims["Effect"] = {{"parameters", {{{"name", "Upgrade"}, {"type", "bool"}}}},
                       {"states", {{{"name", "Idle"}}, {{"name", "Burst"}, {"clip", SlideClip()}}}},
                       {"transitions",
                        {{{"from", "Idle"},
                          {"to", "Burst"},
                          {"conditions", {{{"parameter", "Upgrade"}, {"mode", "true"}}}}}}}};
    AddTemplate("Effect", "Effect");
    Pack();
    UiAnimator* a = Make("Effect");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Changes nothing in the first round, where the node is already active; in the second it
        // shows the node hidden at the end of the first.
        a->gameObject().SetActive(true);
        EXPECT_TRUE(a->IsInState("Idle"));
        a->SetBool("Upgrade", true);
        Frames(1);
        ASSERT_TRUE(a->IsInState("Burst"));
        EXPECT_LT(a->normalizedTime(), 1.0f) << "a fresh burst, not the one that finished before";
        // With the frame that entered Burst these make 1.25 s, past the end of the one-second
        // clip.
        Frames(4);
        EXPECT_TRUE(a->finished());
        a->gameObject().SetActive(false);
        // The bool was true when the node was hidden, so false here means that hiding put the
        // default back.
        EXPECT_FALSE(a->GetBool("Upgrade"));
        a->SetBool("Upgrade", false);
    }
    // What is asked of it while hidden is kept for its showing.
    ASSERT_TRUE(a->Play("Burst", 0.5f));
    a->gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(a->IsInState("Burst"));
    // Showing the node does not reset the request made while hidden: 0.5 from Play plus one frame
    // of 0.25.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.75f);
}

// The animator switches off its own node in the middle of applying a frame, so the reset that
// comes with hiding happens while the clip is still being played.
TEST_F(UiAnimatorTest, AClipThatHidesItsOwnNodeStopsCleanly) {
    anims["Vanish"] = {{"states",
                        {{{"name", "Out"},
                          {"clip",
                           {{"tracks",
                             {{{"path", ""},
                               {"type", "GameObject"},
                               {"property", "active"},
                               {"keys", {{0, true}, {0.5, false}}}},
                              {{"path", "Icon"},
                               {"type", "RectTransform"},
                               {"property", "anchoredPosition.x"},
                               {"keys", {{0, 0}, {1, 100}}}}}}}}}}}};
    AddTemplate("Vanish", "Vanish");
    Pack();
    UiAnimator* a = Make("Vanish");
    // Reaches the key at 0.5 s that sets the root inactive.
    Frames(2);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(a->IsInState("Out"));
    EXPECT_EQ(a->stateTime(), 0.0f) << "back at the start for its next showing";
    // Frames that pass while the node is hidden must not move the animator on.
    Frames(2);
    a->gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(a->gameObject().activeSelf());
    // The first frame after showing is at 0.25 s, so x is 25 and the node stays visible. Had the
    // time gone on from 0.5 s, the "active" track would have hidden it again at once.
    EXPECT_FLOAT_EQ(Icon(a).anchoredPosition.x, 25);
}

}  // namespace
}  // namespace cb
