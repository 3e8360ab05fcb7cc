// Drawing UI widgets offscreen with the software renderer: where images land in pixels (plain,
// nested, on a bigger window, turned), nine-slice borders, horizontal fills, group alpha, masks
// clipping drawing and hit testing, and the animatable properties the widgets register.
#include <gtest/gtest.h>

#include "UiDrawFixture.h"
#include "platform/anim/AnimProperties.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawContext.h"

namespace cb {
namespace {

using test::CountPixels;
using test::IsBlack;
using test::UiScene;

// Builds small UI trees in a UiScene, renders frames in software and compares chosen pixels, pixel
// counts and draw statistics with values worked out by hand. On the default 540 × 960 picture a
// canvas point (x, y) lands at pixel (x / 2, 960 − y / 2), since canvas y runs up and picture y
// runs down. Many tests change a component and call Frame() again on the same scene, so later
// checks depend on the state left by earlier steps. Hit testing, group queries and animation
// properties are asked directly, without reading pixels.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// The picture has `colour` exactly on [x0, x1) × [y0, y1) and black just outside each edge.
void ExpectBox(const Image& p, RectI box, Rgba colour, const char* what) {
    // x1 and y1 are exclusive: the last pixel inside is x1 - 1, and x1 itself must already be
    // black.
    const int x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    const int my = (y0 + y1) / 2, mx = (x0 + x1) / 2;
    EXPECT_EQ(p.At(x0, y0), colour) << what << " top-left";
    EXPECT_EQ(p.At(x1 - 1, y1 - 1), colour) << what << " bottom-right";
    EXPECT_EQ(p.At(mx, my), colour) << what << " middle";
    // A side lying on the picture's border has no pixel beyond it to read. The top-right corner
    // case ends at x 540 and starts at y 0, so its right and top checks are skipped.
    if (x0 > 0) {
        EXPECT_TRUE(IsBlack(p.At(x0 - 1, my))) << what << " left of it";
    }
    if (x1 < p.width) {
        EXPECT_TRUE(IsBlack(p.At(x1, my))) << what << " right of it";
    }
    if (y0 > 0) {
        EXPECT_TRUE(IsBlack(p.At(mx, y0 - 1))) << what << " above it";
    }
    if (y1 < p.height) {
        EXPECT_TRUE(IsBlack(p.At(mx, y1))) << what << " below it";
    }
}

TEST(UiDrawingTest, ImagesLandOnTheirRectanglesInPixels) {
    struct Case {
        const char* what;
        PixelSize screen;
        bool sprite;   // a green sprite, else a flat red colour
        UiRect rect;   // canvas units, bottom-left corner
        RectI pixels;  // expected, y down
    };
    // First row: x = 100 / 2 = 50, and the top edge is 960 − (200 + 300) / 2 = 710. On the 1200 ×
    // 960 window the scale comes from the height, 960 / 1920 = 0.5, so 1080 units cover 540 px
    // starting at the left edge.
    const Case cases[] = {
        {"flat colour, half-size window", {540, 960}, false, {100, 200, 400, 300}, {50, 710, 200, 150}},
        {"sprite strip along the bottom", {540, 960}, true, {0, 0, 1080, 100}, {0, 910, 540, 50}},
        {"top-right corner", {540, 960}, true, {880, 1820, 200, 100}, {440, 0, 100, 50}},
        {"same box on a full-size window", {1080, 1920}, false, {100, 200, 400, 300}, {100, 1420, 400, 300}},
        {"wider than 9:16 window: height fits", {1200, 960}, true, {0, 0, 1080, 1920}, {0, 0, 540, 960}},
    };
    for (const Case& c : cases) {
        // The picture size is fixed when the scene is constructed, so each row needs a scene of
        // its own.
        UiScene scene(c.screen);
        scene.AddSolid("green", kGreen);
        auto* image = scene.Add<UiImage>("Box", nullptr, c.rect);
        if (c.sprite)
            image->sprite = "green";
        else
            image->color = Color::Red();
        ExpectBox(scene.Frame(), c.pixels, c.sprite ? kGreen : kRed, c.what);
    }
}

TEST(UiDrawingTest, NestedStretchedAndTurnedNodes) {
    UiScene scene;
    GameObject* panel = scene.Node("Panel", nullptr, {200, 1000, 600, 600});
    GameObject* inner = scene.engine.world.CreateObject("Inner", &panel->transform());
    auto* rt = inner->AddComponent<RectTransform>();
    // With the anchors on opposite corners of the parent, sizeDelta is added to the parent's size:
    // 600 − 100 = 500 units a side.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-100, -100};  // 50 units in from each edge
    inner->AddComponent<UiImage>()->color = Color::Red();
    // canvas (250, 1050, 500, 500) → pixels x 125…375, y 960 − 775 = 185 … 435
    ExpectBox(scene.Frame(), {125, 185, 250, 250}, kRed, "stretched child");

    // Hidden so that the red pixel count at the end sees the turned box alone; the panel itself
    // has no image.
    inner->SetActive(false);
    GameObject* turned = scene.Node("Turned", nullptr, {340, 860, 400, 200});
    auto* trt = RectTransform::Of(*turned);
    // Node() puts the pivot at the bottom-left corner, and the rotation would swing the box about
    // that corner. The pivot has to move to the middle before the turn.
    trt->SetPivotKeepingPlace({0.5f, 0.5f});  // centre (540, 960) canvas = pixel (270, 480)
    turned->transform().SetLocalRotation(90);
    turned->AddComponent<UiImage>()->color = Color::Red();
    // The upright box reaches 100 px sideways and 50 px up from its centre, the turned one 50 and
    // 100. The first probe is 90 px above the centre and the second 70 px to its left, so each
    // lies in just one of the two.
    const Image p = scene.Frame();
    // Turned a quarter: 200 canvas units (100 px) wide and 400 (200 px) tall about its centre.
    EXPECT_EQ(p.At(270, 390), kRed) << "inside the turned box, outside the upright one";
    EXPECT_TRUE(IsBlack(p.At(200, 480))) << "inside the upright box, outside the turned one";
    // The margin of 400 in 20000 pixels leaves room for how the rotated edges are rasterised.
    EXPECT_NEAR(CountPixels(p, 0, 0, 540, 960, [](Rgba c) { return c.r > 128; }), 100 * 200, 400);
}

TEST(UiDrawingTest, HierarchyOrderPutsChildrenAndLaterSiblingsOnTopAndCanvasesInSortOrder) {
    UiScene scene;
    auto* parent = scene.Add<UiImage>("Parent", nullptr, {0, 0, 400, 400});  // px (0…200, 760…960)
    parent->color = Color::Red();
    auto* child =
        scene.Add<UiImage>("Child", &parent->gameObject(), {0, 0, 200, 200});  // px (0…100, 860…960)
    child->color = Color{0, 1, 0, 1};
    auto* later = scene.Add<UiImage>("Later", nullptr, {100, 100, 400, 400});  // px (50…250, 710…910)
    later->color = Color{0, 0, 1, 1};
    Image p = scene.Frame();
    EXPECT_EQ(p.At(20, 940), kGreen) << "a child over its parent";
    EXPECT_EQ(p.At(150, 800), kBlue) << "a later sibling over an earlier one";
    // Pixel (75, 890) lies in all three boxes, so it shows that a parent's whole subtree is
    // finished before the next sibling is drawn.
    EXPECT_EQ(p.At(75, 890), kBlue) << "a later sibling over the earlier one's child";
    // Right of the child, which ends at x 100, and below the later box, which ends at y 910, so
    // the parent shows.
    EXPECT_EQ(p.At(150, 930), kRed);

    // A second canvas sorted below the first one is drawn first, whatever the order they came in.
    auto* back = scene.engine.world.CreateObject("Back")->AddComponent<Canvas>();
    // The first canvas keeps its default order; −1 sorts beneath it and 1, set further down, above
    // it.
    back->sortingOrder = -1;
    GameObject* backBox = scene.engine.world.CreateObject("Box", &back->transform());
    auto* rt = backBox->AddComponent<RectTransform>();
    // Full-stretch anchors with a zero sizeDelta make the box cover its whole canvas, so yellow
    // shows wherever the first canvas leaves a gap.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    backBox->AddComponent<UiImage>()->color = Color{1, 1, 0, 1};
    p = scene.Frame();
    EXPECT_EQ(p.At(150, 800), kBlue) << "the canvas sorted lower is beneath";
    EXPECT_EQ(p.At(500, 100), (Rgba{255, 255, 0, 255})) << "and drawn where nothing covers it";
    back->sortingOrder = 1;
    p = scene.Frame();
    EXPECT_EQ(p.At(150, 800), (Rgba{255, 255, 0, 255})) << "sorted higher: on top";
    back->SetEnabled(false);
    p = scene.Frame();
    EXPECT_EQ(p.At(150, 800), kBlue) << "a disabled canvas is not drawn";
    EXPECT_TRUE(IsBlack(p.At(500, 100)));
}

TEST(UiDrawingTest, NineSliceKeepsBordersAndStretchesTheMiddle) {
    UiScene scene;
    Image frame(30, 30, kRed);  // 10-pixel red border round a blue middle
    frame.FillRect(10, 10, 10, 10, kBlue);
    scene.AddImage("frame", frame);
    auto* image = scene.Add<UiImage>("Panel", nullptr, {100, 100, 600, 200});  // px x 50…350, y 810…910
    image->sprite = "frame";
    image->imageType = UiImage::Type::Sliced;
    image->border = {10, 10, 10, 10};
    image->borderScale = 2;  // 20 canvas units = 10 output pixels
    Image p = scene.Frame();
    struct Probe {
        int x, y;
        Rgba colour;
        const char* what;
    };
    const Probe probes[] = {
        {50, 860, kRed, "left border"},
        {59, 860, kRed, "left border's inner edge"},
        {60, 860, kBlue, "middle starts"},
        {339, 860, kBlue, "middle ends"},
        {340, 860, kRed, "right border"},
        {200, 810, kRed, "top border"},
        {200, 819, kRed, "top border's inner edge"},
        {200, 820, kBlue, "middle"},
        {200, 899, kBlue, "middle"},
        {200, 900, kRed, "bottom border"},
        {55, 815, kRed, "corner"},
    };
    for (const Probe& pr : probes) EXPECT_EQ(p.At(pr.x, pr.y), pr.colour) << pr.what;
    EXPECT_EQ(image->sliceCompositions(), 0) << "drawn in pieces until its size has settled";
    // Nine pieces: four corners, four edges and the middle.
    EXPECT_EQ(scene.out->stats().sprites, 9);

    // Once the size stays, the look is composed into one picture and drawn in one copy: same pixels.
    for (int i = 0; i < 5; ++i) p = scene.Frame();
    EXPECT_EQ(image->sliceCompositions(), 1);
    EXPECT_EQ(scene.out->stats().sprites, 1);
    for (const Probe& pr : probes) EXPECT_EQ(p.At(pr.x, pr.y), pr.colour) << pr.what << " (composed)";
    // A second image with the same sprite, borders and size shares the picture.
    auto* twin = scene.Add<UiImage>("Twin", nullptr, {100, 1000, 600, 200});
    twin->sprite = "frame";
    twin->imageType = UiImage::Type::Sliced;
    twin->border = {10, 10, 10, 10};
    twin->borderScale = 2;
    for (int i = 0; i < 5; ++i) p = scene.Frame();
    // The count belongs to each image: the twin made no picture because it draws the one already
    // composed. The two sprites are one copy for each image.
    EXPECT_EQ(twin->sliceCompositions(), 0);
    EXPECT_EQ(scene.out->stats().sprites, 2);
    // The row works out to 435, inside the twin's 360…460, and x 55 is in its left border.
    EXPECT_EQ(p.At(55, 1960 / 2 - 550 + 5), kRed);

    // Borders wider than the box shrink in proportion: 20 units wide → 10 px border each side… of 10 px.
    RectTransform::Of(image->gameObject())->sizeDelta = {20, 200};  // 10 px wide: 5 px red each side
    p = scene.Frame();
    EXPECT_EQ(CountPixels(p, 50, 860, 60, 861, [](Rgba c) { return c == kRed; }), 10);
    EXPECT_EQ(CountPixels(p, 0, 860, 540, 861, [](Rgba c) { return c == kBlue; }), 0);
}

TEST(UiDrawingTest, NineSliceOfRowsRebuiltEveryFrameIsComposedOnce) {
    UiScene scene;
    Image frame(30, 30, kRed);
    frame.FillRect(10, 10, 10, 10, kBlue);
    scene.AddImage("frame", frame);
    std::vector<int> sprites;
    // Each round makes a new image, draws one frame and destroys it, so no single image lives long
    // enough to settle. Reaching one sprite by the end means the look is remembered beyond the
    // image that showed it.
    for (int i = 0; i < 6; ++i) {
        auto* image = scene.Add<UiImage>("Row", nullptr, {100, 100, 600, 200});
        image->sprite = "frame";
        image->imageType = UiImage::Type::Sliced;
        image->border = {10, 10, 10, 10};
        image->borderScale = 2;
        const Image p = scene.Frame();
        EXPECT_EQ(p.At(55, 815), kRed);
        EXPECT_EQ(p.At(200, 860), kBlue);
        sprites.push_back(scene.out->stats().sprites);
        // Destroyed at once, before the next round's frame, so that the sprite statistics count
        // one row at a time.
        scene.engine.world.DestroyImmediate(&image->gameObject());
    }
    // Just the first and last rounds are checked; the round in which composing begins is left
    // open.
    EXPECT_EQ(sprites.front(), 9) << "a look seen once is drawn in pieces";
    EXPECT_EQ(sprites.back(), 1) << "the same box from new images is composed";
}

TEST(UiDrawingTest, HorizontalFillCutsThePictureFromEitherSide) {
    UiScene scene;
    // Two colours tell cutting from squeezing: at half fill a squeezed picture would already be
    // blue at x 90, while a cut one is still green there.
    Image halves(20, 20, kGreen);  // left half green, right half blue
    halves.FillRect(10, 0, 10, 20, kBlue);
    scene.AddImage("halves", halves);
    auto* image = scene.Add<UiImage>("Bar", nullptr, {0, 0, 400, 400});  // px x 0…200, y 760…960
    image->sprite = "halves";
    image->imageType = UiImage::Type::Filled;
    image->fillAmount = 0.5f;
    Image p = scene.Frame();
    EXPECT_EQ(p.At(90, 860), kGreen) << "the left half of the picture, not squeezed";
    EXPECT_TRUE(IsBlack(p.At(110, 860)));

    // The kept part stays in its place: filling from the right shows the picture's right half at x
    // 100…200 and leaves the left empty.
    image->fillOrigin = UiImage::FillOrigin::Right;
    p = scene.Frame();
    EXPECT_TRUE(IsBlack(p.At(90, 860)));
    EXPECT_EQ(p.At(110, 860), kBlue);

    image->fillOrigin = UiImage::FillOrigin::Left;
    image->fillAmount = 0.25f;
    p = scene.Frame();
    // A quarter of the 200 px bar is 50 px.
    EXPECT_EQ(CountPixels(p, 0, 860, 200, 861, [](Rgba c) { return !IsBlack(c); }), 50);
    image->fillAmount = 0;
    p = scene.Frame();
    EXPECT_EQ(CountPixels(p, 0, 760, 200, 960, [](Rgba c) { return !IsBlack(c); }), 0);
    image->fillAmount = 1.5f;  // clamped to the whole bar
    p = scene.Frame();
    // Counted across the full 540 px row, so a bar that overshot to 300 px would be noticed.
    EXPECT_EQ(CountPixels(p, 0, 860, 540, 861, [](Rgba c) { return !IsBlack(c); }), 200);

    // A flat-colour bar fills the same way.
    image->sprite.clear();
    image->fillAmount = 0.25f;
    image->fillOrigin = UiImage::FillOrigin::Right;
    p = scene.Frame();
    EXPECT_EQ(CountPixels(p, 0, 860, 540, 861, [](Rgba c) { return c == Rgba{255, 255, 255, 255}; }), 50);
    EXPECT_EQ(p.At(199, 860), (Rgba{255, 255, 255, 255}));
    // The last 50 px are 150…199, so 149 is the first pixel left empty.
    EXPECT_TRUE(IsBlack(p.At(149, 860)));
}

TEST(UiDrawingTest, PreserveAspectFitsThePictureInside) {
    UiScene scene;
    scene.AddSolid("square", kGreen, 10, 10);
    auto* image = scene.Add<UiImage>("Icon", nullptr, {0, 0, 400, 200});  // px 200 × 100 at (0, 860)
    image->sprite = "square";
    // The square grows to the smaller side, 100 px, and the spare 100 px of width is split into 50
    // on each side.
    image->preserveAspect = true;
    ExpectBox(scene.Frame(), {50, 860, 100, 100}, kGreen, "square centred in a wide box");
}

TEST(UiDrawingTest, GroupAlphaMultipliesTheSubtree) {
    UiScene scene;
    GameObject* group = scene.Node("Group", nullptr, {0, 0, 1080, 1920});
    // The images under the groups are white on black, so the red channel reads the final alpha
    // directly: 0.5 gives about 128, and 0.5 × 0.5 gives about 64.
    auto* g = group->AddComponent<CanvasGroup>();
    g->alpha = 0.5f;
    scene.Add<UiImage>("White", group, {0, 0, 200, 200});                // px (0…100, 860…960)
    GameObject* inner = scene.Node("Inner", group, {400, 0, 200, 200});  // px (200…300, …)
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->AddComponent<UiImage>();
    auto* faded = scene.Add<UiImage>("Faded", nullptr, {800, 0, 200, 200});  // px (400…500, …)
    faded->color = Color{1, 1, 1, 0.5f};

    Image p = scene.Frame();
    EXPECT_NEAR(p.At(50, 900).r, 128, 2) << "alpha 0.5: half intensity";
    EXPECT_NEAR(p.At(250, 900).r, 64, 2) << "groups inside groups multiply";
    EXPECT_NEAR(p.At(450, 900).r, 128, 2) << "the colour's own alpha";

    g->SetEnabled(false);
    p = scene.Frame();
    EXPECT_EQ(p.At(50, 900).r, 255) << "a disabled group has no effect";
    // The inner group still applies its own 0.5 when the outer one is switched off.
    EXPECT_NEAR(p.At(250, 900).r, 128, 2);

    g->SetEnabled(true);
    g->alpha = 0;
    p = scene.Frame();
    EXPECT_TRUE(IsBlack(p.At(50, 900)));
    EXPECT_TRUE(IsBlack(p.At(250, 900)));
    // At alpha 0 the images are skipped altogether, not drawn invisibly, so the one rectangle
    // counted is the faded image. Images without a sprite count as rects, not sprites.
    EXPECT_EQ(scene.out->stats().rects, 1) << "only the image outside the group is drawn";

    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(inner->transform().gameObject()), 0);
    g->alpha = 0.5f;
    // Switching off interactable on the outer group reaches the inner object, but changes neither
    // its alpha nor whether it blocks raycasts. An object outside the group is untouched.
    g->interactable = false;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(*inner), 0.25f);
    EXPECT_FALSE(CanvasGroup::InteractableAt(*inner));
    EXPECT_TRUE(CanvasGroup::BlocksRaycastsAt(*inner));
    EXPECT_TRUE(CanvasGroup::InteractableAt(faded->gameObject()));
}

TEST(UiDrawingTest, MasksClipTheirSubtreeAndNestedMasksIntersect) {
    UiScene scene;
    GameObject* mask = scene.Node("Mask", nullptr, {100, 100, 200, 200});  // px x 50…150, y 810…910
    mask->AddComponent<RectMask>();
    // Positions are relative to the parent: −100 from the mask's corner at 100 gives canvas 0…600,
    // which overlaps the mask on every side.
    auto* child = scene.Add<UiImage>("Big", mask, {-100, -100, 600, 600});  // covers far more
    child->color = Color::Red();
    ExpectBox(scene.Frame(), {50, 810, 100, 100}, kRed, "child clipped to the mask");

    GameObject* innerMask = scene.Node("InnerMask", mask, {50, 50, 400, 400});  // canvas 150…550
    innerMask->AddComponent<RectMask>();
    child->transform().SetParent(&innerMask->transform());
    // The new parent's corner is at canvas 150, so −150 places the child at 0 again and the clip
    // is the one thing that shapes the result.
    RectTransform::Of(child->gameObject())->anchoredPosition = {-150, -150};
    // intersection: canvas 150…300 → px x 75…150, y 810…885
    ExpectBox(scene.Frame(), {75, 810, 75, 75}, kRed, "nested masks intersect");

    // Hit testing follows the clip.
    const RectTransform& rt = *RectTransform::Of(child->gameObject());
    // The masks overlap on canvas 150…300. 200 is in both, 120 in the outer alone and 400 in the
    // inner alone; the child covers all three points.
    EXPECT_TRUE(child->HitsCanvasPoint({200, 200}));
    EXPECT_FALSE(child->HitsCanvasPoint({120, 120})) << "inside the child, clipped by the inner mask";
    EXPECT_FALSE(child->HitsCanvasPoint({400, 400})) << "inside the child, clipped by the outer mask";
    EXPECT_FALSE(UiClipAllows(rt, {400, 400}));
    mask->GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_TRUE(UiClipAllows(rt, {400, 400})) << "a disabled mask does not clip";
    // The inner mask starts at 150 and still cuts this point off, although the outer one is now
    // disabled.
    EXPECT_FALSE(UiClipAllows(rt, {120, 120}));

    // Outside every mask the clip is off again.
    auto* after = scene.Add<UiImage>("After", nullptr, {600, 600, 100, 100});
    after->color = Color::Red();
    ExpectBox(scene.Frame(), {300, 610, 50, 50}, kRed, "a later sibling of the mask is not clipped");
}

TEST(UiDrawingTest, RaycastTargetFollowsTheFlagAndActivity) {
    UiScene scene;
    auto* image = scene.Add<UiImage>("Image", nullptr, {0, 0, 100, 100});
    auto* text = scene.Add<Text>("Label", nullptr, {0, 0, 100, 100});
    EXPECT_TRUE(image->IsRaycastTarget());
    EXPECT_FALSE(text->IsRaycastTarget()) << "labels let pointers through unless asked";
    // The flag, the object's activity and the component's enabled state can each turn the target
    // off. Each is restored before the next is tried, so one cause is tested at a time.
    image->raycastTarget = false;
    EXPECT_FALSE(image->IsRaycastTarget());
    image->raycastTarget = true;
    image->gameObject().SetActive(false);
    EXPECT_FALSE(image->IsRaycastTarget());
    image->gameObject().SetActive(true);
    image->SetEnabled(false);
    EXPECT_FALSE(image->IsRaycastTarget());
}

TEST(UiDrawingTest, WidgetPropertiesCanBeAnimated) {
    UiScene scene;
    GameObject* node = scene.Node("Node", nullptr, {0, 0, 100, 100});
    auto* image = node->AddComponent<UiImage>();
    auto* text = node->AddComponent<Text>();
    auto* group = node->AddComponent<CanvasGroup>();
    auto& props = AnimProperties::Instance();
    // An ASSERT in here returns from the lambda, not from the test, so a failed lookup still lets
    // the later properties run.
    auto setFloat = [&](const char* type, const char* name, float v) {
        const AnimProperty* p = props.Find(type, name);
        ASSERT_TRUE(p) << type << "." << name;
        // The property finds its own component on the node; setter and getter then work on that
        // object, not on the node.
        Object* target = p->locate(*node);
        ASSERT_TRUE(target);
        p->setFloat(*target, v);
        EXPECT_FLOAT_EQ(p->getFloat(*target), v);
    };
    // Properties are looked up by a registered name, here "Image" for the class UiImage.
    setFloat("Image", "fillAmount", 0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    setFloat("Image", "alpha", 0.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    setFloat("Text", "alpha", 0.75f);
    EXPECT_FLOAT_EQ(text->color.a, 0.75f);
    setFloat("CanvasGroup", "alpha", 0.125f);
    EXPECT_FLOAT_EQ(group->alpha, 0.125f);
    for (const char* type : {"Image", "Text"}) {
        const AnimProperty* p = props.Find(type, "color");
        ASSERT_TRUE(p) << type;
        // Setting the colour replaces all four channels, so the alphas of 0.5 and 0.75 written
        // above become 1 again.
        p->setColour(*p->locate(*node), Color{0, 1, 0, 1});
    }
    EXPECT_EQ(image->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(text->color, (Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace cb
