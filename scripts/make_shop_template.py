#!/usr/bin/env python3
"""Writes content/templates/Battle_Shop.json, the battle shop window laid out for the 1080 x 1920
canvas. Run from the repository root after changing the layout here."""
import json

def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax), "anchoredPosition": list(pos), "sizeDelta": list(size)}

def node(name, pos=(0, 0), size=(100, 100), comps=None, children=None, active=True, **kw):
    n = {"name": name, "rect": rect(pos, size, **kw)}
    if not active:
        n["active"] = False
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n

def image(sprite=None, color="#FFFFFF", raycast=False, sliced=None):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
        c["border"] = [sliced] * 4
    return c

def text(t, size=40, color="#FFFFFF", align=4, stext=True):
    return {"type": "SText" if stext else "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "wrap": True}

def button(**kw):
    b = {"type": "Button"}
    b.update(kw)
    return b

def ad_ready_marks():
    return [node("Complete", (-105, 0), (44, 44), [image("UI_Shop_Ad", raycast=False)]),
            node("Loading", (-105, 0), (44, 44), [image("UI_Shop_Ad", "#FFFFFF80")], active=False)]

def price_tag(pos, size=(260, 70)):
    return node("Cost", pos, size, [image("UI_Shop_PriceTag", sliced=20)], [
        node("Img_Icon", (-size[0] / 2 + 36, 0), (48, 48), [image("Icon_Reward_Crystal")]),
        node("Txt_Value", (22, 0), (size[0] - 80, 60), [text("0", 40, stext=False)])])

def slot_part(name, aux):
    lights = [node("Light", (0, 0), (26, 26), [image("UI_Shop_Light")], active=False)]
    for i in range(8):
        lights.append(node("Light_%d" % i, (-105 + i * 30, 0), (26, 26), [image("UI_Shop_Light")], active=False))
    return node(name, (0, 90), (200, 150), None, [
        node("Img_Frame", (0, 10), (130, 130), [image("UI_Shop_SlotFrame", "#7DD3F0" if aux else "#FFD27A")]),
        node("Img_TypeIcon", (0, 10), (96, 96), [image("Icon_Slot_Main")]),
        node("Img_Plug_Bottom", (0, -62), (40, 20), [image(None, "#FFD27A")], active=False),
        node("LightList", (0, -90), (260, 30), None, lights)], active=not aux)

def card(i):
    x = -245 if i % 2 == 0 else 245
    y = 270 if i < 2 else -290
    children = [
        node("Bg", (0, 0), (470, 540), [image("UI_Shop_Card", "#26BBE964", raycast=True, sliced=32)]),
        node("Frame", (0, 0), (470, 540), [image("UI_Shop_CardFrame", sliced=32)]),
        node("Slot", (0, 0), (470, 540), None, [
            node("Txt_Name", (0, 225), (420, 56), [text("0", 40, "#2B2F3D")]),
            node("Txt_RewardType", (0, 180), (420, 40), [text("990005", 30, "#5A5F73")]),
            slot_part("Slot_Main", False), slot_part("Slot_Aux", True),
            node("Txt_Value", (0, -25), (430, 40), [text("0", 28, "#2B2F3D")]),
            node("Txt_Desc", (0, -105), (440, 110), [text("0", 25, "#7D6F5C")])], active=False),
        node("Weapon&Passive", (0, 0), (470, 540), None, [
            node("Txt_Name", (0, 225), (420, 56), [text("0", 40, "#2B2F3D")]),
            node("Txt_RewardType", (0, 180), (420, 40), [text("990003", 30, "#5A5F73")]),
            node("RewardIcon", (0, 75), (160, 160), None, [
                node("Btn", (0, 0), (160, 160), [image("UI_Shop_IconFrame", raycast=True), button()]),
                node("Img_Icon", (0, 0), (120, 120), [image("Icon_Passive_Amplifier")])]),
            node("LvUp", (0, 225), (300, 56), None, [
                node("Txt_LvOld", (-90, 0), (110, 56), [text("+0", 44, "#7D6F5C", stext=False)]),
                node("Img_Arrow", (0, 0), (50, 40), [image("UI_Shop_Arrow")]),
                node("Txt_LvNew", (90, 0), (110, 56), [text("+1", 44, "#3C9A2E", stext=False)])], active=False),
            node("Txt_Desc", (0, -90), (430, 150), [text("0", 28, "#7D6F5C")])]),
        node("Sign_Recommend", (-165, 268), (150, 56), [image("UI_Shop_Sign_Recommend")], [
            node("Txt", (0, 0), (140, 50), [text("990131", 26)])], active=False),
        node("Sign_New", (185, 268), (110, 56), [image("UI_Shop_Sign_New")], [
            node("Txt", (0, 0), (100, 50), [text("990132", 28)])], active=False),
    ]
    if i < 3:
        children.append(node("Btn_Buy", (0, -215), (300, 90), [image("UI_Btn_Medium", raycast=True, sliced=30), button()],
                             [price_tag((0, 0), (260, 70))]))
    else:
        children.append(node("Btn_BuyAdFree", (0, -215), (300, 90), None, [
            node("Btn_Medium_Icon_Blue", (0, 0), (300, 90), [image("UI_Btn_Medium_Blue", raycast=True, sliced=30), button()],
                 ad_ready_marks() + [node("Txt", (25, 0), (200, 70), [text("990134", 40)])])]))
    children.append(node("Btn_SoldOut", (0, -215), (300, 90), [image("UI_Shop_SoldOut", sliced=30)], [
        node("Txt", (0, 0), (280, 70), [text("990133", 40)])], active=False))
    return node("Card_%d" % i, (x, y), (470, 540), None, children, active=False)

panel = node("EffectControl", (0, 0), (1020, 1560), [image("UI_Panel_Window", raycast=True, sliced=36)], [
    node("Title", (0, 720), (600, 90), [image("UI_Panel_Title", sliced=30)], [
        node("Txt_Title", (0, 0), (560, 80), [text("990130", 50)])]),
    node("CurCrystal", (-300, 610), (340, 80), [image("UI_Shop_PriceTag", sliced=20)], [
        node("Img_Icon", (-130, 0), (60, 60), [image("Icon_Reward_Crystal")]),
        node("Txt_Value", (30, 0), (260, 70), [text("0", 44, stext=False)])]),
    node("PriceIndex", (280, 610), (380, 80), None, [
        node("Txt_Label", (-70, 0), (240, 70), [text("990135", 34, "#2B2F3D", align=5)]),
        node("Txt_IndexValue", (125, 0), (130, 70), [text("1", 44, "#2B2F3D", align=3, stext=False)])]),
    node("RewardList", (0, -10), (1000, 1100), None, [
        node("Content", (0, 0), (1000, 1100), None, [card(i) for i in range(4)])]),
    node("Refresh", (-250, -665), (440, 150), None, [
        node("Btn_Refresh", (0, -25), (300, 96), None, [
            node("Btn_Medium", (0, 0), (300, 96), [image("UI_Btn_Medium", raycast=True, sliced=30), button()], [
                node("Txt", (0, 0), (280, 80), [text("990136", 42)])])]),
        node("Cost", (0, 50), (220, 56), [image("UI_Shop_PriceTag", sliced=20)], [
            node("Img_Icon", (-80, 0), (44, 44), [image("Icon_Reward_Crystal")]),
            node("Txt_Value", (20, 0), (160, 52), [text("0", 36, stext=False)])])]),
    node("Lock", (250, -665), (440, 150), None, [
        node("Btn_Lock", (0, -25), (300, 96), None, [
            node("Btn_Medium_Icon_Blue", (0, 0), (300, 96), [image("UI_Btn_Medium_Blue", raycast=True, sliced=30), button()],
                 ad_ready_marks() + [node("Txt", (25, 0), (200, 80), [text("990137", 42)])])]),
        node("Sign_Locked", (0, -25), (300, 96), [image("UI_Shop_SoldOut", sliced=30)], [
            node("Img_Lock", (-100, 0), (56, 56), [image("UI_Shop_Lock")]),
            node("Txt", (30, 0), (200, 80), [text("990138", 42)])], active=False)]),
])

root = node("Battle_Shop", (0, 0), (0, 0),
            [{"type": "UiAnimator", "controller": "Battle_Main_Shop"}, {"type": "Shop_Window"}],
            [node("BgBlack", (0, 0), (0, 0), [image(None, "#0B0D14A6", raycast=True),
                                              button(isBack=True, navigable=False)], amin=(0, 0), amax=(1, 1)),
             panel], amin=(0, 0), amax=(1, 1))

with open("content/templates/Battle_Shop.json", "w") as f:
    json.dump(root, f, indent=2, ensure_ascii=False)
    f.write("\n")
