# Writes the preparation area's templates (content/templates/Battle_Prepare*.json): the area, one
# slot row and one bag weapon, laid out for the 1080 x 1920 canvas. Run it after changing a size here.
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")
def R(amin,amax,pos=(0,0),size=(0,0),pivot=(0.5,0.5),offsets=None):
    r={"anchorMin":list(amin),"anchorMax":list(amax),"pivot":list(pivot),"anchoredPosition":list(pos),"sizeDelta":list(size)}
    if offsets: r["offsets"]=list(offsets)
    return r
STRETCH=((0,0),(1,1))
def N(name,rect,comps=None,children=None,active=True):
    n={"name":name,"rect":rect}
    if not active: n["active"]=False
    if comps: n["components"]=comps
    if children: n["children"]=children
    return n
def img(color="#FFFFFF",sprite=None,ray=False,sliced=False):
    c={"type":"Image","color":color,"raycastTarget":ray}
    if sprite: c["sprite"]=sprite
    if sliced: c["imageType"]=1; c["border"]=[36,36,36,36]
    return c
def txt(t,size=34,color="#2B2F3D",align=4,s=True,wrap=False):
    c={"type":"SText" if s else "Text","text":t,"fontSize":size,"color":color,"alignment":align}
    if wrap: c["wrap"]=True
    return c
def button(name,rect,label,sprite="UI_Btn_Medium",active=True):
    return N(name,rect,[img(sprite=sprite,ray=True,sliced=True),{"type":"Button"}],
             [N("Txt",R(*STRETCH),[txt(label,36,"#FFFFFF")])],active)

ROW_H=150; STEP=160
passives=[N("Place%d"%i,R((0,0),(0,0),size=(180,180)),None,[
    N("Passive_None",R(*STRETCH),[img("#C9C2B4",sprite="UI_Panel_Row",sliced=True)]),
    N("Passive_Equipped",R(*STRETCH),[img("#FFF6E0",sprite="UI_Panel_Row",sliced=True)],[
        N("Img_Icon",R(*STRETCH,offsets=(18,18,-18,-18)),[img()],[
            N("Txt_Lv",R((1,0),(1,0),pos=(-40,20),size=(90,46)),[txt("",32,"#2B2F3D",8,False)])])],False),
    N("Btn",R(*STRETCH),[img("#FFFFFF00",ray=True),{"type":"Button"}],None,False)]) for i in range(4)]

area=N("Battle_Prepare",R((0,0),(1,0),pivot=(0.5,0),size=(0,1300)),
  [img(sprite="UI_Panel_Window",ray=True,sliced=True)],[
  N("Title",R((0,1),(0,1),pos=(300,-60),size=(520,80)),[txt("990320",44,"#2B2F3D",3)]),
  button("ShopBtn",R((1,1),(1,1),pos=(-130,-60),size=(220,96)),"990321"),
  button("TestModeBtn",R((1,1),(1,1),pos=(-370,-60),size=(220,96)),"990327",active=False),
  N("Scroll",R(*STRETCH,offsets=(24,232,-24,-100)),[img("#00000000",ray=True),{"type":"RectMask"},
     {"type":"ScrollView","content":"@Content","horizontal":False,"vertical":True}],[
    N("Content",R((0,1),(1,1),pivot=(0.5,1),size=(0,2140)),None,[
      N("BtnAutoSet",R((0,1),(0,1),pos=(140,-46),size=(260,80)),None,[
         button("Btn",R(*STRETCH),"990322")]),
      N("Master",R((0,1),(0,1),pos=(420,-46),size=(260,80)),None,[
         button("Btn",R(*STRETCH),"990323")]),
      N("AttributeWindow",R((0,0),(1,0),pivot=(0.5,1),pos=(0,1060),size=(0,250)),None,[
         N("Title",R((0,1),(1,1),pivot=(0.5,1),size=(0,50)),[txt("990324",34,"#5A4E3C",3)]),
         N("Passive",R((0,1),(1,1),pivot=(0.5,1),pos=(0,-56),size=(0,190)),None,[
            N("List",R(*STRETCH),[{"type":"GridLayout","cellSize":[180,180],"spacing":[24,0],"padding":[10,0,0,0]}],passives)])]),
      N("WeaponSlot",R((0,1),(1,1),pivot=(0.5,1),pos=(0,-100),size=(0,90+5*STEP)),None,[
         N("ListBg",R(*STRETCH,offsets=(0,-32,0,-86)),[img("#EFE6D2",sprite="UI_Panel_Row",sliced=True)]),
         N("SlotAreaTitle",R((0,1),(1,1),pivot=(0.5,1),size=(0,84)),None,[
            N("Txt",R((0,0),(0,1),pivot=(0,0.5),pos=(10,0),size=(360,0)),[txt("990325",34,"#5A4E3C",3)]),
            N("LightList",R((0,0),(1,1),offsets=(380,26,0,-26)),[{"type":"GridLayout","cellSize":[30,30],"spacing":[8,8]}])]),
         N("SlotList",R((0,1),(1,1),pivot=(0.5,1),pos=(0,-90),size=(0,5*STEP)),
            [{"type":"GridLayoutHelper","StartPosition":[0,-5],"CellSize":[0,ROW_H],"Spacing":[0,STEP-ROW_H]}])])])]),
  N("BottomArea",R((0,0),(1,0),pivot=(0.5,0),size=(0,220)),None,[
     N("WeaponBag",R((0,0),(1,1),offsets=(24,16,-300,-10)),[img("#E4DAC4",sprite="UI_Panel_Row",sliced=True)],[
        N("List",R(*STRETCH,offsets=(12,12,-12,-12)),[{"type":"GridLayout","cellSize":[140,140],"spacing":[12,0],"padding":[8,0,32,0]}])]),
     N("StartBtn",R((1,0.5),(1,0.5),pos=(-150,0),size=(250,150)),None,[
        button("Btn_Standard",R(*STRETCH),"990326")])]),
  # The keys for carrying a weapon or a row (shown while one is carried or can be picked up).
  N("CarryHint",R((0,0),(1,0),pivot=(0.5,0),pos=(0,236),size=(-48,76)),[img("#2B2F3DE0")],[
     N("Txt",R(*STRETCH,offsets=(16,4,-16,-4)),[txt("991000",28,"#FFFFFF",4,wrap=True)])],False)])

def frame(name,tint,active=True):
    return N(name,R(*STRETCH),[img(tint,sprite="UI_Panel_Row",sliced=True)],[
        N("Img_TypeIcon",R((0,1),(0,1),pos=(30,-30),size=(44,44)),[img()]),
        N("LightList",R((0,0),(1,0),pivot=(0.5,0),pos=(0,6),size=(-20,20)),[{"type":"GridLayout","cellSize":[18,18],"spacing":[6,0],"padding":[10,0,0,0]}]),
        N("Img_Line",R((1,0),(1,1),offsets=(-8,20,0,-20)),[img("#6FD36A")]),
        N("Img_Plug_Bottom",R((0.5,0),(0.5,0),pos=(0,-6),size=(60,14)),[img("#8C7A5C")])],active)

row=N("Battle_Prepare_SlotRow",R((0,1),(1,1),pivot=(0.5,1),size=(0,ROW_H)),None,[
  N("Weapon&Slot",R((0,0.5),(0,0.5),pos=(120,0),size=(220,ROW_H-10)),None,[
     N("SlotRecver",R(*STRETCH)),
     N("DragNode",R(*STRETCH),[img("#FFFFFF00",ray=True)],[
        frame("Slot_Main","#FFE7B0"),frame("Slot_Aux","#D5E4F2",False),
        N("Weapon_Equipped",R((0.5,0.5),(0.5,0.5),pos=(14,6),size=(104,104)),[img("#00000030",ray=True)],[
           N("Drag_Node",R(*STRETCH),[img("#FFFFFF00",ray=True)],[
              N("Img_Icon",R(*STRETCH,offsets=(10,10,-10,-10)),[img()],[
                 N("Txt_Lv",R((1,0),(1,0),pos=(-30,14),size=(90,40)),[txt("",30,"#2B2F3D",8,False)])]),
              N("Btn_Weapon",R((1,1),(1,1),pos=(-14,-14),size=(44,44)),[img("#5A4E3CC0",ray=True),{"type":"Button"}],[
                 N("Txt",R(*STRETCH),[txt("i",30,"#FFFFFF",4,False)])])])]),
        # The row's grip: picks the row up to be moved by keys.
        N("Btn_Grip",R((0,0),(0,0),pos=(30,62),size=(44,44)),[img("#5A4E3CC0",ray=True),{"type":"Button"}],[
           N("Bar%d"%i,R((0.5,0.5),(0.5,0.5),pos=(0,y),size=(26,4)),[img()]) for i,y in enumerate((9,0,-9))])])]),
  N("TriggerInfo",R((0,0),(1,1),offsets=(250,6,-20,-6)),None,[
     N("Txt_SlotName",R((0,1),(1,1),pivot=(0.5,1),size=(0,46)),[txt("0",34,"#2B2F3D",3)]),
     N("Txt_Desc",R((0,0),(1,1),offsets=(0,42,0,-44)),[txt("0",22,"#5A4E3C",0,wrap=True)]),
     N("Txt_Value",R((0,0),(1,0),pivot=(0.5,0),size=(0,44)),[txt("",28,"#2F6B3A",3,False)])]),
  N("Sign_ErrorBg",R((0,0),(1,0),pivot=(0.5,0),offsets=(250,4,-20,48)),[img("#E04848")],None,False),
  N("Txt_PlugError",R((0,0),(1,0),pivot=(0.5,0),offsets=(260,4,-30,48)),[txt("0",28,"#FFFFFF",3)],None,False)])

bag=N("Battle_Prepare_BagItem",R((0,1),(0,1),size=(140,140)),[img("#FFF6E0",sprite="UI_Panel_Row",ray=True,sliced=True)],[
  N("Img_Icon",R(*STRETCH,offsets=(12,12,-12,-12)),[img()],[
     N("Txt_Lv",R((1,0),(1,0),pos=(-30,12),size=(90,40)),[txt("",30,"#2B2F3D",8,False)])]),
  N("Btn_Use",R((1,1),(1,1),pos=(-14,-14),size=(44,44)),[img("#5A4E3CC0",ray=True),{"type":"Button"}],[
     N("Txt",R(*STRETCH),[txt("i",30,"#FFFFFF",4,False)])])])
for t in (area,row,bag):
    json.dump(t,open(os.path.join(OUT, '%s.json' % t["name"]), 'w'),indent=2,ensure_ascii=False)
