#!/usr/bin/env python3
"""Writes the window templates of the HUD and the flow screens under
content/UISystem/Windows/. Flat colours only; each panel has a colour of its
own so that a picture of the screen shows which panels are up."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "UISystem", "Windows")

# Colours the picture tests look for.
HUD_BACK = [0.1, 0.13, 0.22, 1]
BATTLE = [0.95, 0.45, 0.05, 1]
LEAVE_CAR = [0.05, 0.8, 0.6, 1]
WANTED_BACK = [0.4, 0.1, 0.55, 1]
STAR = [1.0, 0.85, 0.0, 1]
POLICE_FLASH = [0.15, 0.35, 1.0, 0]
DAMAGE_FLASH = [0.9, 0.05, 0.05, 0]
WASTED = [0.8, 0.0, 0.1, 1]
BUSTED = [0.1, 0.25, 0.85, 1]
WHITE = [1, 1, 1, 1]


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    amax = amax if amax is not None else amin
    return {"type": "RectTransform", "fields": {"anchorMin": list(amin), "anchorMax": list(amax),
                                                "pivot": list(pivot), "anchoredPosition": list(pos),
                                                "sizeDelta": list(size)}}


def stretch():
    return rect((0, 0), (1, 1))


def image(color, raycast=False, **extra):
    fields = {"color": color, "raycastTarget": raycast}
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size=28, color=WHITE, alignment="Center"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "alignment": alignment, "color": color,
                                       "raycastTarget": False}}


def node(name, behaviours, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["behaviours"] = behaviours
    if children:
        n["children"] = children
    return n


def label(name, value, size=28, color=WHITE, active=True):
    return node(name, [stretch(), text(value, size, color)], active=active)


def button(name, r, color, caption, target=None, message=None, active=True, size=30):
    b = {"type": "Button"}
    if target is not None:
        b["fields"] = {"onClickMessages": [{"target": target, "message": message}]}
    return node(name, [r, image(color, True), b], [label("Label", caption, size, [0.05, 0.05, 0.05, 1])],
                active=active)


def window(name, fields, children, state_length=0.25):
    states = [
        {"name": "Showing", "length": state_length, "endMessage": "OnWindowShownAnimationCallback", "fadeFrom": 0,
         "fadeTo": 1, "transitions": [{"trigger": "AnimationCompleted", "to": "Shown"}]},
        {"name": "Shown", "length": 0, "fadeFrom": 1, "fadeTo": 1},
        {"name": "Hiding", "length": state_length, "endMessage": "OnWindowHiddenAnimationCallback", "fadeFrom": 1,
         "fadeTo": 0, "transitions": [{"trigger": "AnimationCompleted", "to": "Hidden"}]},
        {"name": "Hidden", "length": 0, "fadeFrom": 0, "fadeTo": 0},
    ]
    w = {"type": name}
    if fields:
        w["fields"] = fields
    return {"name": name, "active": False,
            "behaviours": [stretch(), {"type": "CanvasGroup", "fields": {"alpha": 0}}, {"type": "GraphicRaycaster"},
                           {"type": "UIAnimator", "fields": {"states": states}}, w],
            "children": children}


def tween(prop, frm, to, duration, loops=1, delay=0, ease="OutQuad"):
    return {"type": "TweenAnimation", "fields": {"property": prop, "from": frm, "to": to, "duration": duration,
                                                 "delay": delay, "ease": ease, "loops": loops}}


def hud_panel():
    return node("HudPanel", [rect((0, 1), (0, 1), (0, 1), (24, -24), (360, 96)), image(HUD_BACK),
                             {"type": "HudPanel", "fields": {
                                 "hpSlider": "HudPanel/HpBar", "armorSlider": "HudPanel/ArmorBar",
                                 "armorObject": "HudPanel/ArmorBar", "hpText": "HudPanel/HpText",
                                 "expSlider": "HudPanel/ExpBar", "expText": "HudPanel/ExpBar/ExpText",
                                 "levelText": "HudPanel/Level/LevelText",
                                 "hpRegenParticles": "HudPanel/HpBar/RegenParticles",
                                 "expParticles": "HudPanel/ExpBar/ExpParticles"}}], [
        node("Level", [rect((0, 1), (0, 1), (0, 1), (12, -12), (72, 72)), image([0.95, 0.75, 0.2, 1])],
             [label("LevelText", "1", 40, HUD_BACK)]),
        node("HpBar", [rect((0, 1), (0, 1), (0, 1), (96, -14), (248, 30)), image([0.25, 0.08, 0.1, 1]),
                       {"type": "Slider", "fields": {"fillRect": "HudPanel/HpBar/Fill", "value": 1}}], [
            node("Fill", [rect((0, 0), (1, 1), (0, 0.5)), image([0.85, 0.2, 0.25, 1])]),
            node("RegenParticles", [{"type": "ParticleSystem"}], active=False)]),
        node("ArmorBar", [rect((0, 1), (0, 1), (0, 1), (96, -14), (248, 30)), image([0.1, 0.15, 0.25, 1]),
                          {"type": "Slider", "fields": {"fillRect": "HudPanel/ArmorBar/Fill", "value": 1}}], [
            node("Fill", [rect((0, 0), (1, 1), (0, 0.5)), image([0.45, 0.65, 0.95, 1])])], active=False),
        node("HpText", [rect((0, 1), (0, 1), (0, 1), (96, -14), (248, 30)), text("100/100", 22)]),
        node("ExpBar", [rect((0, 1), (0, 1), (0, 1), (96, -58), (248, 24)), image([0.16, 0.17, 0.12, 1]),
                        {"type": "Slider", "fields": {"fillRect": "HudPanel/ExpBar/Fill", "value": 0}}], [
            node("Fill", [rect((0, 0), (0, 1), (0, 0.5)), image([0.95, 0.8, 0.25, 1])]),
            label("ExpText", "0/100", 18),
            node("ExpParticles", [{"type": "ParticleSystem"}], active=False)]),
    ])


def battle_panel(p):
    return node("BattlePanel", [rect((1, 0), (1, 0), (1, 0), (-40, 40), (300, 200)), image(BATTLE),
                                tween("Scale", [0.6, 0.6, 1, 1], [1, 1, 1, 1], 0.3, ease="OutBack"),
                                {"type": "BattlePanel", "fields": {
                                    "gunImage": p + "/Weapon/Gun", "handImage": p + "/Weapon/Hand",
                                    "clipSlider": p + "/Clip/Fill", "sliderObject": p + "/Clip",
                                    "ammoLabel": p + "/Ammo", "ammoInfinite": p + "/Infinite",
                                    "adsRefill": p + "/AdsRefill", "ticketsRefill": p + "/TicketsRefill"}}], [
        node("Weapon", [rect((0, 1), (0, 1), (0, 1), (16, -16), (140, 140)), image([0.2, 0.1, 0.02, 1])], [
            node("Gun", [stretch(), image([0.85, 0.85, 0.85, 1])], active=False),
            node("Hand", [stretch(), image([0.95, 0.8, 0.65, 1])])]),
        node("Clip", [rect((0, 0), (1, 0), (0.5, 0), (0, 12), (-32, 16)), image([0.2, 0.1, 0.02, 1])], [
            node("Fill", [stretch(), image([1, 0.95, 0.6, 1], type="Filled", fillMethod="Horizontal")])],
             active=False),
        node("Ammo", [rect((1, 1), (1, 1), (1, 1), (-16, -16), (120, 60)), text("0", 40)], active=False),
        node("Infinite", [rect((1, 1), (1, 1), (1, 1), (-16, -16), (120, 60)), text("INF", 40)], active=False),
        button("OpenSelector", rect((1, 0), (1, 0), (1, 0), (-16, 40), (120, 60)), [1, 0.8, 0.5, 1], "Guns",
               p, "OpenGunSelector"),
        button("AdsRefill", rect((0.5, 1), (0.5, 1), (0.5, 0), (0, 8), (200, 56)), [1, 1, 0.7, 1], "Refill (ad)",
               p, "AdsRefill", active=False, size=24),
        button("TicketsRefill", rect((0.5, 1), (0.5, 1), (0.5, 0), (0, 8), (200, 56)), [1, 1, 0.7, 1],
               "Refill (ticket)", p, "TicketRefill", active=False, size=24),
    ])


def out_car_panel():
    p = "OutCarPanel"
    return node(p, [stretch(), {"type": "OutCarPanel", "fields": {
        "back": p + "/TheftBack", "progressImage": p + "/TheftBack/Progress",
        "blockedImage": p + "/TheftBack/Blocked", "districtGo": p + "/DistrictBanner",
        "districtText": p + "/DistrictBanner/Text", "wantedGo": p + "/WantedBanner"}}], [
        battle_panel(p + "/BattlePanel"),
        node("TheftBack", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -160), (200, 80)),
                           image([0.15, 0.15, 0.15, 0.8])], [
            node("Progress", [stretch(), image([0.3, 0.9, 0.3, 1], type="Filled", fillMethod="Radial360")],
                 active=False),
            node("Blocked", [stretch(), image([0.9, 0.2, 0.2, 1])], active=False)], active=False),
        node("DistrictBanner", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -140), (420, 70)),
                                image([0.1, 0.1, 0.1, 0.8])], [label("Text", "", 34)], active=False),
        node("WantedBanner", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -220), (420, 70)),
                              image([0.1, 0.1, 0.1, 0.8])], [label("Text", "WANTED", 34)], active=False),
    ])


def in_car_panel():
    p = "InCarPanel"
    leave = button("LeaveCarButton", rect((1, 0), (1, 0), (1, 0), (-40, 40), (220, 120)), LEAVE_CAR, "Get out",
                   p, "GoOut", size=36)
    leave["behaviours"].append(tween("Scale", [0.6, 0.6, 1, 1], [1, 1, 1, 1], 0.3, ease="OutBack"))
    return node(p, [stretch(), {"type": "InCarPanel"}], [leave], active=False)


def wanted_panel():
    p = "WantedPanel"
    stars = []
    for i in range(3):
        stars.append(node("Star%d" % (i + 1), [rect((0, 0.5), (0, 0.5), (0, 0.5), (12 + i * 76, 0), (64, 64)),
                                               image(STAR, type="Filled", fillMethod="Radial360"),
                                               tween("Scale", [1.4, 1.4, 1, 1], [1, 1, 1, 1], 0.4)],
                          active=False))
    return node(p, [rect((1, 1), (1, 1), (1, 1), (-24, -24), (252, 88)),
                    {"type": "UIAnimator", "fields": {"defaultState": "Idle", "states": [
                        {"name": "Idle", "length": 0, "transitions": [{"trigger": "WantedTrigger", "to": "Rise"}]},
                        {"name": "Rise", "length": 0.3, "transitions": [{"trigger": "WantedTrigger", "to": "Rise"}]}]}},
                    {"type": "WantedLevelPanel", "fields": {
                        "stars": [p + "/Stars/Star%d" % (i + 1) for i in range(3)],
                        "starAnimations": [p + "/Stars/Star%d" % (i + 1) for i in range(3)],
                        "starsObject": p + "/Stars", "animator": p}}], [
        node("Stars", [stretch(), image(WANTED_BACK)], stars)])


def gameplay():
    return window("GamePlayUIWindow", {
        "inCarPanel": "InCarPanel", "outCarPanel": "OutCarPanel", "policeEffectObject": "PoliceFlash",
        "policeEffectAnimations": ["PoliceFlash"], "carEnterAnimations": ["InCarPanel/LeaveCarButton"],
        "carExitAnimations": ["OutCarPanel/BattlePanel"]}, [
        node("Background", [stretch(), image([0, 0, 0, 0])]),
        node("DamagePanel", [stretch(), image(DAMAGE_FLASH), {"type": "PlayerDamagePanel"},
                             tween("Alpha", [0.45, 0, 0, 0], [0, 0, 0, 0], 0.6)]),
        node("PoliceFlash", [stretch(), image(POLICE_FLASH),
                             tween("Alpha", [0.4, 0, 0, 0], [0, 0, 0, 0], 0.5, loops=6, ease="InOutSine")],
             active=False),
        hud_panel(),
        out_car_panel(),
        in_car_panel(),
        wanted_panel(),
    ])


def game_over():
    return window("GameOverScreenUIWindow", {
        "_payButton": "Buttons/Pay", "_resurrectButton": "Buttons/Resurrect",
        "_continueButton": "Buttons/Continue", "_wasted": "Wasted", "_busted": "Busted"}, [
        node("Shade", [stretch(), image([0, 0, 0, 0.55], True)]),
        node("Wasted", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 140), (0, 220)), image(WASTED)],
             [label("Text", "WASTED", 120)]),
        node("Busted", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 140), (0, 220)), image(BUSTED)],
             [label("Text", "BUSTED", 120)], active=False),
        node("Buttons", [rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 120), (900, 140))], [
            button("Resurrect", rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (420, 140)), [0.2, 0.85, 0.3, 1],
                   "Resurrect", size=44),
            button("Pay", rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (420, 140)), [0.95, 0.85, 0.2, 1], "Pay",
                   active=False, size=44),
            button("Continue", rect((1, 0.5), (1, 0.5), (1, 0.5), (0, 0), (420, 140)), [0.85, 0.85, 0.85, 1],
                   "Continue", size=44)]),
    ])


def quest_failed():
    return window("QuestFailedScreenUIWindow", {"_continueButton": "Retry"}, [
        node("Shade", [stretch(), image([0, 0, 0, 0.55], True)]),
        node("Banner", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 140), (0, 200)), image([0.55, 0.1, 0.1, 1])],
             [label("Text", "QUEST FAILED", 96)]),
        button("Retry", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 120), (420, 140)), [0.85, 0.85, 0.85, 1], "Retry",
               size=44),
    ])


def start_screen():
    return window("StartScreenUIWindow", {"startButton": "StartButton", "currentLevelTextField": "LevelText",
                                          "currentLevelTextFormat": "Level {0}"}, [
        node("Shade", [stretch(), image([0.05, 0.08, 0.15, 0.85])]),
        node("LevelText", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 160), (800, 120)), text("Level", 80)]),
        node("StartButton", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -80), (420, 140)),
                             image([0.2, 0.85, 0.3, 1], True), {"type": "UIButtonPointerDownClick"}],
             [label("Label", "Start", 48, [0.05, 0.05, 0.05, 1])]),
    ])


def level_title():
    return window("GamePlayScreenUIWindow", {"currentLevelTextField": "LevelText",
                                             "currentLevelTextFormat": "Level {0}"}, [
        node("LevelText", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -40), (600, 90)), text("Level", 60)]),
    ])


def gun_slot(name, gun, x):
    p = "Selector/" + name
    return node(name, [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (x, 0), (320, 380)), image([0.2, 0.22, 0.3, 1]),
                       {"type": "Button", "fields": {"onClickMessages": [{"target": p, "message": "Select"}]}},
                       {"type": "GunSlot", "fields": {
                           "gunConfig": "Configs/Guns/" + gun, "icons": [p + "/Icon"], "titles": [p + "/Title"],
                           "lockedLevel": p + "/Blocked/Level", "selectedObjects": [p + "/Selected"],
                           "normalObjects": [p + "/Normal"], "blockedObjects": [p + "/Blocked"],
                           "ammoCounter": p + "/Ammo", "infiniteAmmo": p + "/Ammo/Infinite",
                           "ammoCounterText": p + "/Ammo/Count"}}], [
        node("Normal", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-8, -8)), image([0.3, 0.32, 0.42, 1])]),
        node("Selected", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-8, -8)), image([0.95, 0.45, 0.05, 1])],
             active=False),
        node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 30), (200, 200)), image([0.85, 0.85, 0.85, 1])]),
        node("Title", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -10), (300, 50)), text(gun, 34)]),
        node("Ammo", [rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 10), (300, 50))], [
            label("Count", "0", 30), label("Infinite", "INF", 30, active=False)]),
        node("Blocked", [stretch(), image([0.1, 0.1, 0.1, 0.85])], [label("Level", "1 lvl", 44)], active=False),
    ])


def gun_selector():
    return window("GunSelectorUiWindow", {"selector": "Selector"}, [
        node("Shade", [stretch(), image([0, 0, 0, 0.6], True)]),
        node("Selector", [stretch(), {"type": "WeaponSelector", "fields": {
            "gunSlots": ["Selector/Bat", "Selector/Pistol"], "adsRefillAll": "Selector/RefillAll/Ads",
            "ticketsRefillAll": "Selector/RefillAll/Tickets", "canRefillObjects": ["Selector/RefillAll"]}}], [
            gun_slot("Bat", "Bat", -180),
            gun_slot("Pistol", "Pistol", 180),
            node("RefillAll", [rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 80), (420, 100))], [
                button("Ads", stretch(), [1, 1, 0.7, 1], "Refill all (ad)", "Selector", "RefillAllAds", size=30),
                button("Tickets", stretch(), [1, 1, 0.7, 1], "Refill all (ticket)", "Selector", "RefillAllTickets",
                       active=False, size=30)], active=False)]),
        button("Close", rect((1, 1), (1, 1), (1, 1), (-40, -40), (120, 120)), [0.85, 0.85, 0.85, 1], "X", ".",
               "Close", size=60),
    ])


def main():
    for tree in (gameplay(), game_over(), quest_failed(), start_screen(), level_title(), gun_selector()):
        with open(os.path.join(ROOT, tree["name"] + ".json"), "w") as out:
            json.dump(tree, out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()
