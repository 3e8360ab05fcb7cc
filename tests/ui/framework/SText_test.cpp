// Language texts on UI nodes: ids in templates, SetText by id and by string with substitutions,
// the "text id error=" log, and a language switch at run time.
#include "ui/framework/SText.h"

#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

// Builds a text widget the way a template does: the text and the active flag are set before
// FinishBuilding, so the widget finds its id in place when it first becomes active. With active
// false the id stays unresolved.
SText* TextNode(UiFrameworkWorld& w, const char* name, const std::string& text, bool active = true) {
    GameObject* node = w.engine.world.CreateBuildingObject(name, w.canvas());
    SText* s = node->AddComponent<SText>();
    s->text = text;
    node->SetActive(active);
    w.engine.world.FinishBuilding(node);
    return s;
}

// The marker covers both a missing node and a node without an SText. The root itself must not be
// null.
std::string TextAt(GameObject* root, const char* path) {
    Transform* t = root->transform().Find(path);
    SText* s = t ? t->gameObject().GetComponent<SText>() : nullptr;
    return s ? s->text : "<none>";
}

TEST(SText, IdsInTemplatesBecomeTheirTextsInEitherLanguage) {
    for (auto [language, yes, no] : {std::tuple{"en", "Yes", "No"}, std::tuple{"zh", "确定", "取消"}}) {
        UiFrameworkWorld w("StartScene", language);
        // The capture has to exist before the window is made, because the ids are resolved during
        // Instantiate and an error there would otherwise be missed.
        LogCapture log;
        GameObject* window = w.engine.Instantiate("Window_Message", w.canvas());
        EXPECT_EQ(TextAt(window, "Btn/YesBtn/Btn_Medium/Txt"), yes) << language;
        EXPECT_EQ(TextAt(window, "Btn/NoBtn/Btn_Medium_Cancel/Txt"), no) << language;
        EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << language;
    }
}

TEST(SText, AnIdIsReplacedOnlyWhenTheWidgetFirstBecomesActive) {
    UiFrameworkWorld w;
    SText* s = TextNode(w, "Later", "990117", false);
    EXPECT_EQ(s->text, "990117");
    s->gameObject().SetActive(true);
    EXPECT_EQ(s->text, "Not enough energy");
    EXPECT_EQ(s->shownId(), 990117);
}

TEST(SText, ATextThatIsNoIdStaysAndIsLoggedOnce) {
    UiFrameworkWorld w;
    LogCapture log;
    SText* s = TextNode(w, "Plain", "Hello");
    EXPECT_EQ(s->text, "Hello");
    // Switching the widget off and on and running two frames gives it several chances to try the
    // text again, yet the log count below must stay at one.
    s->gameObject().SetActive(false);
    s->gameObject().SetActive(true);
    w.Frames(2);
    EXPECT_EQ(s->text, "Hello");
    EXPECT_EQ(log.Count("text id error=Hello"), 1u);
}

TEST(SText, SetTextByStringThatIsNoIdLogsTheCurrentTextAndShowsIdZero) {
    UiFrameworkWorld w;
    SText* s = TextNode(w, "T", "990112");
    ASSERT_EQ(s->text, "Not enough gold");
    LogCapture log;
    s->SetText(std::string("12a"));
    // The log names the text on show at the time of the call, not the rejected argument "12a". The
    // widget then falls back to id 0.
    EXPECT_TRUE(log.Contains("text id error=Not enough gold"));
    EXPECT_EQ(s->text, "0") << "id 0 has no row: its text is the id itself";
    EXPECT_EQ(s->shownId(), 0);
}

TEST(SText, SetTextFillsTheMarkersInOrder) {
    UiFrameworkWorld w;
    SText* s = TextNode(w, "T", "100");
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* want;
    };
    // All cases run in order on one widget, so each also shows that SetText starts from the id's
    // own row and not from the text filled in before. With id 101 and just "2", the second marker
    // becomes nothing and leaves two spaces.
    const Case cases[] = {
        {"id without substitutions keeps the marker", [&] { s->SetText(100); }, "Stage %s"},
        {"id with one", [&] { s->SetText(100, {"3"}); }, "Stage 3"},
        {"id with two",
         [&] {
             s->SetText(101, {"2", "5"});
         },
         "Stage 2: clear 5 waves to claim"},
        {"string id", [&] { s->SetText(std::string("103"), {"7"}); }, "Wave 7"},
        {"string id with blanks", [&] { s->SetText(std::string(" 304 ")); },
         "Leave the battle? This run's progress will be lost."},
        {"missing entry drops the marker", [&] { s->SetText(101, {"2"}); }, "Stage 2: clear  waves to claim"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(s->text, c.want) << c.what;
    }
}

TEST(SText, ParseIdReadsDecimalIdsOnly) {
    // Blanks around the number and a leading sign are accepted, but a blank between sign and
    // digits is not. 99999999999 is all digits yet exceeds the int32_t maximum of 2147483647, so
    // it is rejected rather than wrapped.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"304", 304},
        {" 42 ", 42},
        {"-7", -7},
        {"+8", 8},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999", std::nullopt},
        {"a12", std::nullopt},
        {"- 3", std::nullopt},
    };
    for (auto [text, want] : cases) EXPECT_EQ(SText::ParseId(text), want) << '"' << text << '"';
}

TEST(SText, SwitchingTheLanguageRefreshesEveryTextAndKeepsItsId) {
    UiFrameworkWorld w;
    SText* shown = TextNode(w, "Shown", "990112");
    SText* filled = TextNode(w, "Filled", "0");
    // The substitutions must be kept along with the id, since the refresh has to fill them into
    // the other language's row.
    filled->SetText(101, {"2", "5"});
    SText* hidden = TextNode(w, "Hidden", "990117");
    hidden->gameObject().SetActive(false);
    SText* literal = TextNode(w, "Literal", "0");
    literal->SetLiteral("Tinker 12");
    SText* overwritten = TextNode(w, "Overwritten", "990003");
    // Writing the field directly bypasses SetText, so the widget still has an id but shows other
    // words. The refresh must leave such a text alone.
    overwritten->text = "set by hand";
    GameObject* window = w.engine.Instantiate("Window_Message", w.canvas());

    w.data->SetSystemLanguage("zh");
    w.Frames(1);
    EXPECT_EQ(shown->text, "金币不足");
    EXPECT_EQ(filled->text, "第2关：通过5波后可领取");
    EXPECT_EQ(TextAt(window, "Btn/YesBtn/Btn_Medium/Txt"), "确定");
    EXPECT_EQ(literal->text, "Tinker 12");
    EXPECT_EQ(overwritten->text, "set by hand");
    EXPECT_EQ(hidden->text, "Not enough energy") << "not on screen";
    // A hidden widget misses the switch while it is inactive and catches up on activation, so no
    // frame is needed before the check.
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(hidden->text, "体力不足");

    // Switching back shows that the texts are rebuilt from id and substitutions each time, which
    // would fail if the translated words had replaced the id.
    w.data->SetSystemLanguage("en");
    w.Frames(1);
    EXPECT_EQ(shown->text, "Not enough gold");
    EXPECT_EQ(shown->shownId(), 990112);
    EXPECT_EQ(filled->text, "Stage 2: clear 5 waves to claim");
}

}  // namespace
}  // namespace cb
