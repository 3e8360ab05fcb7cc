#!/usr/bin/env python3
"""Writes the attribute windows' templates (content/templates/Battle_WeaponAttribute.json,
Battle_PassiveAttribute.json, Window_WeaponAttribute.json, Window_PassiveAttribute.json and
Window_Slot.json), laid out for the 1080 x 1920 canvas. The battle and home windows share one
layout. Run from the repository root after changing the layout here."""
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

def image(sprite=None, color="#FFFFFF", raycast=False, sliced=None, aspect=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
        c["border"] = [sliced] * 4
    if aspect:
        c["preserveAspect"] = True
    return c

def text(t, size=40, color="#FFFFFF", align=4, stext=True, rich=False):
    c = {"type": "SText" if stext else "Text", "text": t, "fontSize": size, "color": color, "alignment": align,
         "wrap": True}
    if rich:
        c["richText"] = True
    return c

DARK = "#2B2F3D"
LABEL = "#5A5F73"
BROWN = "#7D6F5C"
LIST_TEXT = "#F0EDE4"

def backdrop():
    # Taps outside the panel close the window.
    return node("BgBlack", (0, 0), (0, 0), [image(None, "#0B0D14A6", raycast=True),
                                            {"type": "Button", "isBack": True, "navigable": False}],
                amin=(0, 0), amax=(1, 1))

def panel(size):
    return node("Bg", (0, 0), size, [image("UI_Panel_Window", raycast=True, sliced=36)])

def close_button(y):
    return node("Btn_Close", (0, y), (340, 100), [image("UI_Btn_Medium_Cancel", raycast=True, sliced=30),
                                                  {"type": "Button", "isBack": True}],
                [node("Txt", (0, 0), (320, 84), [text("990601", 44)])])

def icon(name, y):
    return node(name, (-330, y), (200, 200), [image("UI_Shop_IconFrame")], [
        node("Img_Icon", (0, 0), (150, 150), [image("Icon_Weapon_RivetGun", aspect=True)], [
            node("Txt_Lv", (10, -48), (120, 50), [text("", 40, "#2F7A24", align=5, stext=False)])])])

def upgrade_effect(centre_y, height):
    area = height - 60
    return node("UpgradeEffect", (0, centre_y), (880, height), None, [
        node("Txt_Title", (0, height / 2 - 25), (880, 50), [text("990600", 36, DARK, align=3)]),
        node("InfoArea", (0, -30), (880, area), [
            image("UI_Attr_ListBg", raycast=True, sliced=24),
            {"type": "ScrollView", "content": "@Content", "horizontal": False, "vertical": True},
            {"type": "RectMask"}], [
            node("Content", (0, 0), (0, 64), None, [
                node("Txt_Effect", (0, 0), (-44, -32), [text("", 26, LIST_TEXT, align=0, stext=False, rich=True)],
                     amin=(0, 0), amax=(1, 1))],
                amin=(0, 1), amax=(1, 1), pivot=(0.5, 1))])])

def attribute_row(name, label, shown=True):
    return node(name, (0, 0), (435, 70), [image("UI_Panel_Row", sliced=20)], [
        node("Txt_Name", (-95, 0), (225, 60), [text(label, 30, LABEL, align=3)]),
        node("Txt_Value", (110, 0), (195, 60), [text("0", 34, DARK, align=5, stext=False)])], active=shown)

def type_tag(name, x, label, colour):
    return node(name, (x, 0), (200, 60), [image("UI_Attr_TypeTag", colour, sliced=24)], [
        node("Txt_TypeName", (0, 0), (190, 56), [text(label, 32)])])

def weapon_window(name, comps):
    return node(name, (0, 0), (0, 0), comps, [
        backdrop(), panel((980, 1440)), icon("WeaponIcon", 565),
        node("Txt_Name", (110, 615), (620, 80), [text("0", 52, DARK, align=3)]),
        node("WeaponType", (110, 525), (620, 64), None, [
            type_tag("Type", -210, "990011", "#D9862B"), type_tag("Type1", 0, "990014", "#3B7FC4")]),
        node("Txt_Desc", (0, 360), (880, 130), [text("0", 34, BROWN, align=0)]),
        node("AttributeGroup", (0, 165), (880, 230), [
            {"type": "GridLayout", "cellSize": [435, 70], "spacing": [10, 10], "constraint": 1,
             "constraintCount": 2}], [
            attribute_row("Atk", "990021"), attribute_row("Range", "990022", shown=False),
            attribute_row("Crt", "990023"), attribute_row("Piercing", "990024"),
            attribute_row("Cooldown", "990025"), attribute_row("TriggerRate", "990026")]),
        upgrade_effect(-265, 590),
        close_button(-630)], amin=(0, 0), amax=(1, 1))

def passive_window(name, comps):
    # Passives take at most a few entries: a shorter panel than the weapon's.
    return node(name, (0, 0), (0, 0), comps, [
        backdrop(), panel((980, 1000)), icon("PassiveIcon", 365),
        node("Txt_Name", (110, 365), (620, 80), [text("0", 52, DARK, align=3)]),
        node("Txt_Desc", (0, 165), (880, 150), [text("0", 34, BROWN, align=0)]),
        upgrade_effect(-145, 430),
        close_button(-425)], amin=(0, 0), amax=(1, 1))

def slot_frame(name, tint, shown):
    return node(name, (0, 0), (200, 200), None, [
        node("Img_Frame", (0, 0), (200, 200), [image("UI_Shop_SlotFrame", tint)]),
        node("Img_TypeIcon", (0, 0), (140, 140), [image("Icon_Slot_Main", aspect=True)]),
        node("Img_Plug_Bottom", (0, -108), (64, 30), [image(None, tint)], active=False)], active=shown)

def slot_window():
    return node("Window_Slot", (0, 0), (0, 0), [{"type": "Window_Slot"}], [
        backdrop(), panel((900, 860)),
        node("SlotIcon", (0, 270), (200, 200), None, [
            slot_frame("BattleElement_Slot_Main", "#FFD27A", True),
            slot_frame("BattleElement_Slot_Aux", "#7DD3F0", False)]),
        node("Txt_Name", (0, 115), (800, 70), [text("0", 50, DARK)]),
        node("Txt_Value", (0, 45), (800, 56), [text("", 34, DARK, stext=False)]),
        node("Txt_Desc", (0, -115), (800, 220), [text("0", 34, BROWN, align=1)]),
        close_button(-325)], amin=(0, 0), amax=(1, 1))

def write(name, root):
    with open("content/templates/%s.json" % name, "w") as f:
        json.dump(root, f, indent=2, ensure_ascii=False)
        f.write("\n")

write("Battle_WeaponAttribute", weapon_window("Battle_WeaponAttribute", None))
write("Battle_PassiveAttribute", passive_window("Battle_PassiveAttribute", None))
write("Window_WeaponAttribute", weapon_window("Window_WeaponAttribute", [{"type": "Window_WeaponAttribute"}]))
write("Window_PassiveAttribute", passive_window("Window_PassiveAttribute", [{"type": "Window_PassiveAttribute"}]))
write("Window_Slot", slot_window())
