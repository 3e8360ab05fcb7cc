#!/usr/bin/env python3
"""Writes the wave break's dialog templates, laid out for the 1080 x 1920 canvas:
content/templates/FightingStyleWindow.json (fight style choice), AdGetDiamondWindow.json (the
crystal box), ShopGuideWindow.json (the first battle's guide), CrystalBoxBtn.json (the crystal box
button) and WaveClear.json (the wave-clear notice). Run from the repository root after changing
the layout here."""
import json


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=(0.5, 0.5), pivot=None):
    r = {"anchorMin": list(amin), "anchorMax": list(amax), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def node(name, pos=(0, 0), size=(100, 100), comps=None, children=None, active=True, **kw):
    n = {"name": name, "rect": rect(pos, size, **kw)}
    if not active:
        n["active"] = False
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def stretch(name, comps=None, children=None, active=True):
    return node(name, (0, 0), (0, 0), comps, children, active, amin=(0, 0), amax=(1, 1))


def image(sprite=None, color="#FFFFFF", raycast=False, sliced=None):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
        c["border"] = [sliced] * 4
    return c


def text(t, size=40, color="#FFFFFF", align=4, stext=True):
    return {"type": "SText" if stext else "Text", "text": str(t), "fontSize": size, "color": color,
            "alignment": align, "wrap": True}


def button(**kw):
    b = {"type": "Button"}
    b.update(kw)
    return b


INK = "#2B2F3D"
SOFT = "#5A5F73"
BACKDROP = "#0B0D14B8"


def write(name, root):
    with open("content/templates/%s.json" % name, "w") as f:
        json.dump(root, f, indent=2, ensure_ascii=False)
        f.write("\n")


# --- Fight style choice -----------------------------------------------------------------------------
STYLES = [  # id, name text, description text, lock text (0 = never locked)
    (1, 990710, 990714, 0),
    (2, 990711, 990715, 990704),
    (3, 990712, 990716, 990705),
    (4, 990713, 990717, 990706),
]


def style_row(i, style):
    sid, name, desc, lock = style
    y = 420 - i * 290
    children = [
        node("Bg", (0, 0), (900, 270), [image("UI_Panel_Row", raycast=True, sliced=24)]),
        node("Txt_Name", (-150, 70), (560, 70), [text(name, 46, INK, align=3)]),
        node("Txt_Desc", (-150, -35), (560, 140), [text(desc, 32, SOFT, align=0)]),
        node("Btn", (300, 0), (250, 110), None, [
            node("Btn_Medium", (0, 0), (250, 110), [image("UI_Btn_Medium", raycast=True, sliced=30), button()], [
                node("Txt", (0, 0), (230, 90), [text(990702, 42)])])]),
        node("Sign_Selected", (300, 0), (250, 110), [image(None, "#3C9A2E")], [
            node("Txt", (0, 0), (230, 90), [text(990703, 40)])], active=False),
    ]
    if lock:
        children.append(node("Sign_Locked", (0, 0), (900, 270), [image("UI_Panel_Row", "#1B1E28F5", raycast=True, sliced=24)], [
            node("Img_Lock", (-330, 0), (90, 90), [image("UI_Shop_Lock")]),
            node("Txt", (60, 0), (620, 120), [text(lock, 42, align=3)])], active=False))
    else:
        children.append(node("Sign_Locked", (0, 0), (900, 270), [image("UI_Panel_Row", "#1B1E28F5", raycast=True, sliced=24)],
                             [node("Img_Lock", (-330, 0), (90, 90), [image("UI_Shop_Lock")])], active=False))
    return node("Style_%d" % sid, (0, y), (900, 270), None, children)


style_window = stretch("FightingStyleWindow", [image(None, BACKDROP, raycast=True)], [
    node("Bg", (0, 0), (980, 1560), [image("UI_Panel_Window", raycast=True, sliced=36)]),
    node("Title", (0, 700), (600, 100), [image("UI_Panel_Title", sliced=30)], [
        node("Txt_Title", (0, 0), (560, 90), [text(990700, 52)])]),
    node("StyleList", (0, 20), (920, 1160), None, [
        node("Content", (0, 0), (920, 1160), None, [style_row(i, s) for i, s in enumerate(STYLES)])]),
    node("BtnCancel", (0, -650), (400, 120), [image("UI_Btn_Medium_Cancel", raycast=True, sliced=30), button(isBack=True)], [
        node("Txt", (0, 0), (380, 100), [text(990701, 46)])]),
])
style_window["active"] = False

# --- Crystal box ------------------------------------------------------------------------------------
box_window = stretch("AdGetDiamondWindow", None, [
    stretch("BgBlack", [image(None, BACKDROP, raycast=True), button(isBack=True, navigable=False)]),
    # The panel lets taps through to the backdrop: a tap anywhere (and Escape) closes the dialog.
    node("Bg", (0, 0), (860, 900), [image("UI_Panel_Window", sliced=36)]),
    node("Title", (0, 390), (560, 100), [image("UI_Panel_Title", sliced=30)], [
        node("Txt_Title", (0, 0), (520, 90), [text(990720, 52)])]),
    node("Img_Box", (0, 170), (260, 260), [image("Icon_UI_CrystalBox_4")]),
    node("Currency", (0, -30), (520, 100), [image("UI_Shop_PriceTag", sliced=20)], [
        node("Img_Icon", (-210, 0), (70, 70), [image("Icon_Reward_Crystal")]),
        node("Txt_Value", (-70, 0), (200, 90), [text("0", 52, stext=False, align=5)]),
        node("Txt_MaxValue", (145, 0), (230, 90), [text(308, 44, "#D8DCE8", align=3)])]),
    node("Txt_Desc", (0, -160), (760, 130), [text(990721, 34, INK)]),
    node("ADBtn", (0, -330), (420, 130), None, [
        node("Btn_Standard_Icon_Blue", (0, 0), (420, 130), [image("UI_Btn_Medium_Blue", raycast=True, sliced=30), button()], [
            node("Complete", (-150, 0), (60, 60), [image("UI_Shop_Ad")]),
            node("Loading", (-150, 0), (60, 60), [image("UI_Shop_Ad", "#FFFFFF80")], active=False),
            node("Txt", (30, 0), (300, 110), [text(990722, 48)])])]),
])
box_window["active"] = False

# --- First battle's guide ---------------------------------------------------------------------------


def gift(name, x, title=None):
    return node(name, (x, -60), (300, 440), [image("UI_Shop_Card", "#26BBE964", sliced=32)], [
        node("Frame", (0, 0), (300, 440), [image("UI_Shop_CardFrame", sliced=32)]),
        node("Img_Icon", (0, 80), (170, 170), [image("Icon_Slot_Main")]),
        node("Txt_Name", (0, -55), (280, 90), [text(title or "0", 36, INK)]),
        node("Btn_Buy", (0, -160), (250, 96), [image("UI_Btn_Medium", raycast=True, sliced=30), button()], [
            node("Txt", (0, 0), (230, 80), [text(990726, 42)])])])


def arrow(name_pos):
    # The arrow grows upward from its node; its rotation and height are set when it is shown.
    return node("ArrowNode", name_pos, (10, 10), None, [
        node("Arrow", (0, 0), (90, 300), [dict(image("UI_Guide_Arrow"), imageType=1, border=[0, 6, 0, 66])],
             pivot=(0.5, 0))])


def hint(text_id, y):
    return node("Hint", (0, y), (900, 140), [image("UI_Panel_Notice", sliced=30)], [
        node("Txt", (0, 0), (860, 120), [text(text_id, 44)])])


guide_window = stretch("ShopGuideWindow", None, [
    stretch("Shop", [image(None, BACKDROP, raycast=True)], [
        node("Bg", (0, 0), (1020, 900), [image("UI_Panel_Window", raycast=True, sliced=36)]),
        node("RewardList", (0, -40), (1000, 760), None, [
            node("BuyWeapon", (0, 0), (1000, 760), None, [
                node("Title", (0, 330), (900, 100), [image("UI_Panel_Title", sliced=30)], [
                    node("Txt", (0, 0), (860, 90), [text(990725, 46)])]),
                gift("Reward0", -320), gift("Reward1", 0), gift("Reward2", 320)], active=False),
            node("BuySlot", (0, 0), (1000, 760), None, [
                node("Title", (0, 330), (900, 100), [image("UI_Panel_Title", sliced=30)], [
                    node("Txt", (0, 0), (860, 90), [text(990727, 46)])]),
                gift("Reward", 0, 305001)], active=False)])],
          active=False),
    # The two pointing steps leave the screen free for the drag they ask for.
    stretch("PutOnTheWeapon", None, [hint(990728, 450), arrow((0, 0))], active=False),
    stretch("SwapSlot", None, [hint(990729, 450), arrow((-280, 0))], active=False),
])
guide_window["active"] = False

# --- Crystal box button and wave-clear notice ---------------------------------------------------------
crystal_button = node("CrystalBoxBtn", (-120, -330), (190, 230), [image(None, "#00000000", raycast=True), button()], [
    node("Img_icon", (0, 30), (170, 170), [image("Icon_UI_CrystalBox_1")], [
        node("Sweep", (0, 0), (200, 200), [image("UI_Shop_Light", "#FFE98AD0")], active=False)]),
    node("Bg_Value", (0, -85), (190, 60), [image("UI_Shop_PriceTag", sliced=20)]),
    node("Txt_Value", (0, -85), (180, 56), [text("0", 38, stext=False)]),
], amin=(1, 1), amax=(1, 1))
crystal_button["active"] = False

wave_clear = node("WaveClear", (0, 500), (760, 150), [image("UI_Panel_Title", sliced=30)], [
    node("Txt", (0, 0), (720, 130), [text(990731, 64)])])
wave_clear["active"] = False

write("FightingStyleWindow", style_window)
write("AdGetDiamondWindow", box_window)
write("ShopGuideWindow", guide_window)
write("CrystalBoxBtn", crystal_button)
write("WaveClear", wave_clear)
