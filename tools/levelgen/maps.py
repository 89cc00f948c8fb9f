"""Writes the twenty levels, content/Maps/Map0.json .. Map19.json.

Each level is a path of steps (stands of the character) through its own scenery. A fighting
step holds a wave standing in front of it along the path; a jump step is a waypoint. The plan
below introduces one new kind of enemy or world object every level or two, then mixes them
all with waves that grow; the scenery keeps out of a corridor around the path so every enemy
can walk to its step (the content check verifies it on the baked navigation mesh).

    python3 tools/levelgen/maps.py
"""
import math
import random

from common import load, mesh, node, part, r, save

# ---- the plan ------------------------------------------------------------------------------------
# A step: "J" (a waypoint) or a wave: list of (template, count), plus world objects beside it.
E0, GREEN, BLUE, BRUTE = "Enemies/Enemy0", "Enemies/EnemyGreen", "Enemies/EnemyBlue", "Enemies/EnemyBrute"
NINJA, DELTA, BARREL = "Enemies/EnemyNinja", "Enemies/EnemyDelta", "Enemies/EnemyBarrelCarrier"
SHIELD = "Enemies/Enemy0Shield"
TNT, FLASH, CAGE, CITIZEN, COINS, CAT = ("Activables/TntBoom", "Activables/TntFlash", "Activables/RescueCage",
                                         "Activables/Citizen", "Activables/CoinBox", "Activables/Maneki")


# Enemies toughen as the levels go on, so that spell levels bought in the dex keep mattering
# (and the difficulty's hit-point factor with them) instead of every spell killing at one hit.
HP_GROWTH = 0.06
HP_FROM = 5  # the first five levels keep the templates' hit points


def base_hp(template):
    node_ = load(template)
    for c in node_.get("components", []):
        if c.get("type") == "Enemy" and "hp" in c:
            return c["hp"]
    return base_hp(node_["template"]) if "template" in node_ else 10


def level_hp(template, index):
    return round(base_hp(template) * (1 + HP_GROWTH * max(0, index - HP_FROM + 1)))


def W(*groups, props=()):
    return {"wave": list(groups), "props": list(props)}


J = "J"
SHORT = {E0: "Enemy", GREEN: "Green", BLUE: "Blue", BRUTE: "Brute", NINJA: "Ninja", DELTA: "Delta", BARREL: "Carrier",
         SHIELD: "Shield"}

PLAN = [
    # 1: the first level, kept as gentle as before: two plain waves and a coin box.
    ("meadow", [W((E0, 2)), J, W((E0, 3), props=[COINS])]),
    ("forest", [W((E0, 3)), W((E0, 3), (GREEN, 1), props=[COINS]), J, W((E0, 3), (GREEN, 2))]),
    ("canyon", [W((E0, 3), props=[TNT]), W((E0, 2), (GREEN, 2)), J, W((E0, 4), (GREEN, 1), props=[TNT, COINS])]),
    ("snow", [W((BLUE, 1), (E0, 2), props=[FLASH]), J, W((E0, 3), (GREEN, 2), props=[TNT]), W((BLUE, 1), (E0, 3), props=[COINS])]),
    ("autumn", [W((E0, 3), (BARREL, 1)), J, W((GREEN, 3), (BLUE, 1), props=[TNT]), W((BARREL, 2), (E0, 3), props=[FLASH])]),
    ("bamboo", [W((NINJA, 1), (E0, 2), props=[CAT]), W((E0, 3), (GREEN, 2)), J, W((NINJA, 1), (BLUE, 2), (E0, 1), props=[TNT])]),
    ("rice", [W((E0, 3), props=[CITIZEN]), W((DELTA, 2), (E0, 2), props=[COINS]), J,
              W((DELTA, 1), (NINJA, 1), (GREEN, 3), props=[CITIZEN, TNT])]),
    ("pass", [W((E0, 3), props=[CAGE]), J, W((BLUE, 2), (BARREL, 1), (GREEN, 2), props=[FLASH]),
              W((E0, 3), (NINJA, 1), (DELTA, 1), props=[CAGE, COINS])]),
    ("temple", [W((BRUTE, 1), (E0, 2)), W((GREEN, 3), (BLUE, 1), props=[CAT]), J,
                W((BRUTE, 1), (BARREL, 1), (E0, 3), props=[TNT, CITIZEN]), W((NINJA, 1), (E0, 3), props=[FLASH])]),
    ("graveyard", [W((NINJA, 2), (SHIELD, 1), (E0, 1), props=[FLASH]), J, W((DELTA, 2), (GREEN, 2), props=[CAGE]),
                   W((BRUTE, 1), (BLUE, 2), (E0, 3), props=[TNT, COINS])]),
]

THEMES = ["beach", "swamp", "blossom", "volcano", "castle", "ruins", "festival", "peaks", "cliffs", "fortress"]
POOL = [E0, GREEN, BLUE, BRUTE, NINJA, DELTA, BARREL, SHIELD]
PROPS = [TNT, FLASH, CAGE, CITIZEN, COINS, CAT]


def later_plan(level, rng):
    """Levels 11 to 20: every kind mixed, waves growing from four to seven."""
    fights = 3 if level < 15 else 4
    steps = []
    for f in range(fights):
        size = min(7, 4 + (level - 10) // 4 + f)
        kinds = rng.sample(POOL, 3)
        counts = {}
        for i in range(size):
            k = kinds[i % 3] if i < 6 else E0
            counts[k] = counts.get(k, 0) + 1
        # Brutes are heavy: at most two per wave.
        if counts.get(BRUTE, 0) > 2:
            counts[E0] = counts.get(E0, 0) + counts[BRUTE] - 2
            counts[BRUTE] = 2
        props = rng.sample(PROPS, 2 if f % 2 == 0 else 1)
        steps.append(W(*counts.items(), props=props))
        if f == 0 or (f == 2 and level >= 16):
            steps.append(J)
    return steps


# ---- themes --------------------------------------------------------------------------------------
STYLE = {
    "meadow": dict(ground="#76b35a", path="#cdb784", patch="#8cc46c", far="#5f8f6a", decor=["pine", "pine", "rock", "wall", "bush"]),
    "forest": dict(ground="#4f8a44", path="#a88b5e", patch="#5f9a50", far="#355e3c", decor=["pine", "pine", "oak", "oak", "rock", "log"]),
    "canyon": dict(ground="#d9a66b", path="#b98250", patch="#e3b47d", far="#b86b3e", decor=["mesa", "cactus", "rock", "cactus", "rock"]),
    "snow": dict(ground="#eef3f7", path="#b9c6d2", patch="#dde7ef", far="#c3d2e0", decor=["snowpine", "snowpine", "snowrock", "snowman"]),
    "autumn": dict(ground="#9a8a4a", path="#8a6a44", patch="#b0903c", far="#8a5a2a", decor=["autumn", "autumn", "house", "fence", "hay"]),
    "bamboo": dict(ground="#6aa052", path="#c7b98a", patch="#7db064", far="#4b7d46", decor=["bamboo", "bamboo", "bamboo", "lantern", "rock"]),
    "rice": dict(ground="#7fb55a", path="#b89a68", patch="#6aa0c8", far="#6d9a5a", decor=["paddy", "paddy", "house", "oak", "fence"]),
    "pass": dict(ground="#8e8a80", path="#b2a58a", patch="#9c988c", far="#6f6a63", decor=["boulder", "boulder", "pine", "rock", "cairn"]),
    "temple": dict(ground="#a7a28f", path="#d8d0b8", patch="#b8b3a0", far="#7d8a6a", decor=["torii", "lantern", "pagoda", "blossom", "stone"]),
    "graveyard": dict(ground="#5f6b55", path="#8b8577", patch="#6b7760", far="#4a5246", decor=["tomb", "tomb", "deadtree", "fence", "lantern"]),
    "beach": dict(ground="#ecd9a0", path="#d3bb7e", patch="#6fb7d8", far="#4f9ac2", decor=["palm", "palm", "crate", "rock", "hut"]),
    "swamp": dict(ground="#56704a", path="#7a6a4a", patch="#4c6a5a", far="#3e5640", decor=["deadtree", "reed", "reed", "log", "rock"]),
    "blossom": dict(ground="#86b86c", path="#e2cfb0", patch="#f2c6d6", far="#d49ab5", decor=["blossom", "blossom", "lantern", "stone", "bush"]),
    "volcano": dict(ground="#4a3a36", path="#6e5a50", patch="#c8481e", far="#2e2422", decor=["lavarock", "lavarock", "deadtree", "boulder"]),
    "castle": dict(ground="#7c9a5c", path="#b0a898", patch="#8aa868", far="#6a6a72", decor=["tower", "wall", "wall", "banner", "crate"]),
    "ruins": dict(ground="#9aa070", path="#c6bc9c", patch="#a8ad80", far="#7b8060", decor=["pillar", "pillar", "brokenwall", "rock", "bush"]),
    "festival": dict(ground="#8fae62", path="#d6b884", patch="#9fbe72", far="#7a8a5a", decor=["stall", "lantern", "lantern", "house", "torii"]),
    "peaks": dict(ground="#dfe7ee", path="#9fb0bf", patch="#a8c8e0", far="#8aa0b6", decor=["snowpine", "ice", "ice", "snowrock", "cairn"]),
    "cliffs": dict(ground="#7aa05c", path="#b6a27a", patch="#8cb06c", far="#5a7a8a", decor=["mesa", "pine", "rock", "boulder", "bush"]),
    "fortress": dict(ground="#6e6a62", path="#a39a88", patch="#7c776e", far="#4a4640", decor=["tower", "brokenwall", "banner", "wall", "crate"]),
}


def decor_piece(kind, rng, name):
    """One piece of scenery: a static collider on the ground layer (so agents walk around it)
    and its meshes."""
    h = rng.uniform(0.8, 1.25)
    children, box = [], None
    if kind in ("pine", "snowpine"):
        leaves = "#3f8f4a" if kind == "pine" else "#e8f0f4"
        children = [part("Trunk", "cylinder", "#7a5230", [0, 1.0 * h, 0], [0.5, 1.0 * h, 0.5]),
                    part("Leaves", "cone", leaves, [0, 2.9 * h, 0], [2.4, 2.6 * h, 2.4])]
        if kind == "snowpine":
            children.insert(1, part("Needles", "cone", "#3d7a52", [0, 2.5 * h, 0], [2.0, 2.0 * h, 2.0]))
        box = ([0, 2 * h, 0], [0.8, 4 * h, 0.8])
    elif kind in ("oak", "autumn", "blossom", "palm", "deadtree"):
        crown = {"oak": "#4c9a3c", "autumn": rng.choice(["#d2691e", "#c0392b", "#e0a030"]),
                 "blossom": rng.choice(["#f4b6c8", "#f7c9d9", "#eda4bd"]), "palm": "#3c9a4c", "deadtree": None}[kind]
        trunk = "#6b4a2a" if kind != "deadtree" else "#4a3a30"
        children = [part("Trunk", "cylinder", trunk, [0, 1.2 * h, 0], [0.45, 1.2 * h, 0.45])]
        if kind == "palm":
            children = [part("Trunk", "cylinder", "#9a7a4a", [0, 2.0 * h, 0], [0.35, 2.0 * h, 0.35])]
            for i in range(5):
                a = i * 72
                children.append(part(f"Frond{i}", "box", crown, [math.sin(math.radians(a)) * 0.9, 4.0 * h, math.cos(math.radians(a)) * 0.9],
                                     [0.5, 0.08, 2.0], rotation=[20, a, 0]))
        elif crown:
            children.append(part("Crown", "sphere", crown, [0, 3.0 * h, 0], [2.8, 2.4 * h, 2.8]))
        else:
            children += [part("BranchL", "cylinder", trunk, [-0.5, 2.4 * h, 0], [0.15, 0.7, 0.15], rotation=[0, 0, 40]),
                         part("BranchR", "cylinder", trunk, [0.45, 2.6 * h, 0], [0.12, 0.6, 0.12], rotation=[0, 0, -35])]
        box = ([0, 1.5 * h, 0], [0.8, 3 * h, 0.8])
    elif kind == "bamboo":
        for i in range(4):
            x, z = rng.uniform(-0.6, 0.6), rng.uniform(-0.6, 0.6)
            hh = rng.uniform(3, 5.5)
            children.append(part(f"Cane{i}", "cylinder", "#7fae3c", [x, hh / 2, z], [0.16, hh / 2, 0.16]))
            children.append(part(f"Leaf{i}", "cone", "#5a9a32", [x, hh, z], [0.7, 0.8, 0.7]))
        box = ([0, 2, 0], [1.4, 4, 1.4])
    elif kind in ("rock", "snowrock", "lavarock", "boulder", "stone"):
        col = {"rock": "#8a8a8a", "snowrock": "#cfd8e0", "lavarock": "#2a2020", "boulder": "#7a756c", "stone": "#b0aa98"}[kind]
        s = {"boulder": 2.4, "stone": 1.0}.get(kind, 1.3) * h
        children = [part("Rock", "sphere", col, [0, s * 0.35, 0], [s * 1.2, s * 0.8, s])]
        if kind == "lavarock":
            children[0]["components"][0]["material"]["emission"] = [0.35, 0.08, 0.02]
            children.append(node("Glow", position=[0, s * 0.6, 0], scale=[s * 0.5, 0.1, s * 0.4],
                                 components=[mesh("sphere", "#ff5a1a", emission=[1, 0.35, 0.05])]))
        box = ([0, s * 0.35, 0], [s * 1.1, s * 0.7, s * 0.9])
    elif kind in ("wall", "brokenwall", "fence"):
        col = {"wall": "#9c8f7a", "brokenwall": "#a29a86", "fence": "#8a6a44"}[kind]
        length = rng.uniform(3, 6)
        hgt = {"fence": 0.9, "wall": 1.5, "brokenwall": rng.uniform(0.8, 2.2)}[kind]
        children = [part("Body", "box", col, [0, hgt / 2, 0], [length, hgt, 0.5])]
        if kind == "fence":
            children = [part("Rail", "box", col, [0, 0.7, 0], [length, 0.12, 0.12]),
                        part("RailLow", "box", col, [0, 0.35, 0], [length, 0.12, 0.12])]
            for i in range(int(length) + 1):
                children.append(part(f"Post{i}", "box", "#6a4a2a", [-length / 2 + i * length / int(length), 0.5, 0], [0.15, 1.0, 0.15]))
        box = ([0, hgt / 2, 0], [length, hgt, 0.5])
    elif kind in ("house", "hut", "stall"):
        wall = {"house": "#e8dcc0", "hut": "#c8a878", "stall": "#e0c090"}[kind]
        roof = {"house": "#8a3a2a", "hut": "#a88a4a", "stall": rng.choice(["#c0392b", "#2980b9", "#27ae60"])}[kind]
        w, d = rng.uniform(3.5, 5), rng.uniform(3, 4)
        hh = 2.2 if kind != "stall" else 1.6
        children = [part("Walls", "box", wall, [0, hh / 2, 0], [w, hh, d]),
                    part("Roof", "box", roof, [0, hh + 0.5, 0], [w + 0.6, 0.25, d * 0.8], rotation=[0, 0, 0]),
                    part("RoofL", "box", roof, [0, hh + 0.45, -d * 0.28], [w + 0.6, 0.2, d * 0.62], rotation=[-28, 0, 0]),
                    part("RoofR", "box", roof, [0, hh + 0.45, d * 0.28], [w + 0.6, 0.2, d * 0.62], rotation=[28, 0, 0]),
                    part("Door", "box", "#5a3a22", [0, 0.7, -d / 2 - 0.01], [0.8, 1.4, 0.05])]
        box = ([0, hh / 2, 0], [w, hh, d])
    elif kind == "lantern":
        children = [part("Post", "box", "#5a5a5a", [0, 0.7, 0], [0.25, 1.4, 0.25]),
                    node("Light", position=[0, 1.65, 0], scale=[0.55, 0.5, 0.55], components=[mesh("box", "#ffd27a", emission=[0.9, 0.65, 0.2])]),
                    part("Cap", "cone", "#4a4a4a", [0, 2.05, 0], [0.8, 0.35, 0.8])]
        box = ([0, 1, 0], [0.6, 2, 0.6])
    elif kind == "torii":
        children = [part("PillarL", "cylinder", "#c0392b", [-1.6, 1.8, 0], [0.35, 1.8, 0.35]),
                    part("PillarR", "cylinder", "#c0392b", [1.6, 1.8, 0], [0.35, 1.8, 0.35]),
                    part("Beam", "box", "#c0392b", [0, 3.2, 0], [4.2, 0.3, 0.4]),
                    part("Top", "box", "#2a2a2a", [0, 3.7, 0], [4.8, 0.3, 0.5])]
        box = ([0, 1.8, 0], [4, 3.6, 0.5])
    elif kind == "pagoda":
        for i in range(3):
            s = 3.2 - i * 0.8
            children.append(part(f"Floor{i}", "box", "#8a2a2a", [0, 0.9 + i * 1.6, 0], [s * 0.7, 1.2, s * 0.7]))
            children.append(part(f"Eave{i}", "box", "#2a2a2a", [0, 1.6 + i * 1.6, 0], [s, 0.2, s]))
        children.append(part("Spire", "cone", "#d4a017", [0, 5.4, 0], [0.4, 1.2, 0.4]))
        box = ([0, 2.5, 0], [2.3, 5, 2.3])
    elif kind in ("tomb",):
        children = [part("Stone", "box", "#8c8c94", [0, 0.6, 0], [0.8, 1.2, 0.25]),
                    part("Top", "cylinder", "#8c8c94", [0, 1.2, 0], [0.8, 0.12, 0.25], rotation=[90, 0, 0])]
        box = ([0, 0.6, 0], [0.8, 1.2, 0.3])
    elif kind in ("mesa",):
        w = rng.uniform(4, 7)
        hh = rng.uniform(3, 6)
        children = [part("Body", "box", "#c47a46", [0, hh / 2, 0], [w, hh, w * 0.8]),
                    part("Band", "box", "#a85a32", [0, hh * 0.6, 0], [w + 0.05, 0.4, w * 0.8 + 0.05])]
        box = ([0, hh / 2, 0], [w, hh, w * 0.8])
    elif kind == "cactus":
        children = [part("Stem", "capsule", "#4f8a3c", [0, 1.3, 0], [0.5, 1.3, 0.5]),
                    part("ArmL", "capsule", "#4f8a3c", [-0.45, 1.5, 0], [0.3, 0.5, 0.3], rotation=[0, 0, 30]),
                    part("ArmR", "capsule", "#4f8a3c", [0.45, 1.8, 0], [0.3, 0.45, 0.3], rotation=[0, 0, -30])]
        box = ([0, 1.3, 0], [0.7, 2.6, 0.7])
    elif kind == "snowman":
        children = [part("Base", "sphere", "#ffffff", [0, 0.6, 0], [1.2, 1.2, 1.2]),
                    part("Head", "sphere", "#ffffff", [0, 1.5, 0], [0.8, 0.8, 0.8]),
                    part("Nose", "cone", "#e67e22", [0, 1.5, -0.45], [0.12, 0.3, 0.12], rotation=[-90, 0, 0])]
        box = ([0, 0.9, 0], [1.1, 1.8, 1.1])
    elif kind in ("bush",):
        children = [part("Leaves", "sphere", "#4f9a3c", [0, 0.5, 0], [1.6, 1.1, 1.4])]
        box = ([0, 0.5, 0], [1.4, 1, 1.2])
    elif kind in ("log",):
        children = [part("Log", "cylinder", "#6b4a2a", [0, 0.35, 0], [0.7, 1.4, 0.7], rotation=[0, 0, 90])]
        box = ([0, 0.35, 0], [2.8, 0.7, 0.7])
    elif kind in ("hay",):
        children = [part("Bale", "cylinder", "#e0c060", [0, 0.6, 0], [1.2, 0.6, 1.2])]
        box = ([0, 0.6, 0], [1.2, 1.2, 1.2])
    elif kind == "paddy":
        w = rng.uniform(5, 8)
        children = [node("Water", position=[0, 0.02, 0], scale=[w, 0.02, w * 0.7],
                         components=[mesh("box", "#6aa0c8", emission=[0.05, 0.1, 0.15])])]
        for i in range(6):
            children.append(part(f"Sprout{i}", "cone", "#8ac858", [rng.uniform(-w / 2 + 0.4, w / 2 - 0.4), 0.3, rng.uniform(-w * 0.3, w * 0.3)],
                                 [0.2, 0.5, 0.2]))
        children.append(part("Dike", "box", "#8a7a50", [0, 0.12, w * 0.37], [w, 0.25, 0.3]))
        box = None  # walkable, low
    elif kind == "reed":
        for i in range(5):
            children.append(part(f"Reed{i}", "cylinder", "#8aa04a", [rng.uniform(-0.5, 0.5), 0.8, rng.uniform(-0.5, 0.5)], [0.07, 0.8, 0.07]))
        children.append(node("Pool", position=[0, 0.02, 0], scale=[2.6, 0.02, 2.2], components=[mesh("sphere", "#3e5e5a")]))
        box = None
    elif kind == "cairn":
        for i in range(3):
            s = 1.0 - i * 0.25
            children.append(part(f"Stone{i}", "sphere", "#9a968a", [0, 0.3 + i * 0.5, 0], [s, 0.5, s]))
        box = ([0, 0.7, 0], [0.9, 1.4, 0.9])
    elif kind == "ice":
        hh = rng.uniform(2, 4)
        children = [node("Crystal", position=[0, hh / 2, 0], scale=[0.9, hh, 0.9], rotation=[0, 45, 8],
                         components=[mesh("box", [0.7, 0.9, 1.0, 0.8], emission=[0.2, 0.35, 0.5], transparent=True)])]
        box = ([0, hh / 2, 0], [1.1, hh, 1.1])
    elif kind == "tower":
        children = [part("Body", "cylinder", "#8a8478", [0, 3, 0], [2.6, 3, 2.6]),
                    part("Crown", "cylinder", "#6e685e", [0, 6.3, 0], [3.2, 0.4, 3.2]),
                    part("Roof", "cone", "#3a4a7a", [0, 7.6, 0], [3.2, 2.0, 3.2])]
        box = ([0, 3, 0], [2.4, 6, 2.4])
    elif kind == "banner":
        col = rng.choice(["#c0392b", "#2c3e50", "#8e44ad"])
        children = [part("Pole", "cylinder", "#4a4a4a", [0, 2, 0], [0.12, 2, 0.12]),
                    part("Flag", "box", col, [0.6, 3.2, 0], [1.2, 1.4, 0.05]),
                    part("Mark", "sphere", "#f1c40f", [0.6, 3.2, -0.04], [0.4, 0.4, 0.02])]
        box = ([0, 2, 0], [0.3, 4, 0.3])
    elif kind == "pillar":
        hh = rng.uniform(1.5, 4.5)
        children = [part("Shaft", "cylinder", "#d8d0b8", [0, hh / 2, 0], [0.8, hh / 2, 0.8]),
                    part("Base", "box", "#c8c0a8", [0, 0.15, 0], [1.2, 0.3, 1.2])]
        box = ([0, hh / 2, 0], [1, hh, 1])
    elif kind == "crate":
        s = rng.uniform(0.9, 1.4)
        children = [part("Box", "box", "#a8743c", [0, s / 2, 0], [s, s, s]),
                    part("Band", "box", "#7b5229", [0, s / 2, 0], [s + 0.02, 0.15, s + 0.02])]
        box = ([0, s / 2, 0], [s, s, s])
    else:
        raise ValueError(kind)
    comps = [{"type": "BoxCollider", "center": r(box[0]), "size": r(box[1])}] if box else None
    return node(name, layer=8, components=comps, children=children)


# ---- geometry ------------------------------------------------------------------------------------

def rot(yaw, x, z):
    a = math.radians(yaw)
    return (x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a))


def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    l2 = dx * dx + dz * dz
    t = 0 if l2 == 0 else max(0, min(1, ((px - ax) * dx + (pz - az) * dz) / l2))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def formation(count, rng, near=16, row_gap=7.5):
    """Local spots of a wave in front of its step: rows across the path, nearest first, far enough
    apart that the rows arrive one after the other."""
    spots = []
    per_row = 3
    for i in range(count):
        row, col = divmod(i, per_row)
        in_row = min(per_row, count - row * per_row)
        x = (col - (in_row - 1) / 2) * 3.2 + rng.uniform(-0.4, 0.4)
        z = near + row_gap * row + rng.uniform(-0.6, 0.6)
        spots.append((x, z))
    return spots


# Levels with a pond beside one of their waves: step, side, width, depth. An enemy pushed in drowns.
WATER = {6: (1, 1, 9, 12), 8: (0, -1, 8, 10), 10: (1, 1, 14, 16), 11: (0, -1, 10, 12), 12: (3, 1, 9, 9), 16: (1, -1, 8, 10)}


def ground_pieces(minx, maxx, minz, maxz, hole):
    """The ground's rectangle as boxes around an optional rectangular hole."""
    if not hole:
        return [(minx, maxx, minz, maxz)]
    x0, x1, z0, z1 = hole
    return [(minx, maxx, minz, z0), (minx, maxx, z1, maxz), (minx, x0, z0, z1), (x1, maxx, z0, z1)]


def build_map(index, theme, steps, seed):
    rng = random.Random(seed)
    style = STYLE[theme]
    # Step placements: each step faces along the path to the next one.
    positions, yaws = [(0.0, 0.0)], []
    heading = 0.0
    for i in range(1, len(steps)):
        turn = 0 if i == 1 and index == 0 else rng.choice([-14, -9, -5, 0, 5, 9, 14])
        heading = max(-28, min(28, heading + turn))
        dist = 22 if steps[i - 1] != J else 19
        if steps[i] == J:
            dist = 20
        x, z = positions[-1]
        dx, dz = rot(heading, 0, dist)
        positions.append((x + dx, z + dz))
    for i in range(len(steps)):
        if i + 1 < len(steps):
            (x0, z0), (x1, z1) = positions[i], positions[i + 1]
            yaws.append(math.degrees(math.atan2(x1 - x0, z1 - z0)))
        else:
            yaws.append(yaws[-1] if yaws else 0)
    # The line the fighting happens along: the steps, then the last wave's ground.
    lx, lz = positions[-1]
    ex, ez = rot(yaws[-1], 0, 26)
    line = positions + [(lx + ex, lz + ez)]

    # Ground: one box under everything, with the path drawn over it.
    xs = [p[0] for p in line]
    zs = [p[1] for p in line]
    minx, maxx, minz, maxz = min(xs) - 24, max(xs) + 24, min(zs) - 12, max(zs) + 16
    cx, cz = (minx + maxx) / 2, (minz + maxz) / 2
    children = []
    occupied = []  # (x, z, radius) kept clear by scenery
    pond = None
    if index in WATER:
        step_i, side, w, d = WATER[index]
        sx, sz = positions[step_i]
        # Beside the wave's ground, far enough from the path for the enemies to walk by.
        for lateral in range(8, 20):
            ox, oz = rot(yaws[step_i] if step_i else 0, side * (lateral + w / 2), 15)
            px, pz = sx + ox, sz + oz
            corners = [(px + a * w / 2, pz + b * d / 2) for a in (-1, 1) for b in (-1, 1)] + [(px, pz)]
            if min(seg_dist(c, line[j], line[j + 1]) for c in corners for j in range(len(line) - 1)) > 5.5:
                break
        pond = (px - w / 2, px + w / 2, pz - d / 2, pz + d / 2)
        occupied.append((px, pz, max(w, d) / 2 + 1))
    for gi, (x0, x1, z0, z1) in enumerate(ground_pieces(minx, maxx, minz, maxz, pond)):
        children.append(node("Ground" if gi == 0 else f"Ground{gi}", layer=8, position=[(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
                             scale=[x1 - x0, 1, z1 - z0], components=[mesh("box", style["ground"]), {"type": "BoxCollider"}]))
    if pond:
        x0, x1, z0, z1 = pond
        children.append({"template": "Scenery/Water", "name": "Pond", "position": r([(x0 + x1) / 2, -0.05, (z0 + z1) / 2]),
                         "scale": r([x1 - x0, 2, z1 - z0])})
        children.append(node("PondFloor", position=[(x0 + x1) / 2, -2.6, (z0 + z1) / 2], scale=[x1 - x0, 0.4, z1 - z0],
                             components=[mesh("box", "#3a4a3a"), {"type": "BoxCollider"}]))
        for k, (bx, bz, bw, bd) in enumerate([(x0 - 0.2, (z0 + z1) / 2, 0.4, z1 - z0 + 0.8), (x1 + 0.2, (z0 + z1) / 2, 0.4, z1 - z0 + 0.8),
                                              ((x0 + x1) / 2, z0 - 0.2, x1 - x0, 0.4), ((x0 + x1) / 2, z1 + 0.2, x1 - x0, 0.4)]):
            children.append(node(f"Bank{k}", position=[bx, 0.06, bz], scale=[bw, 0.12, bd], components=[mesh("box", "#8a8070")]))
    path = []
    for i in range(len(line) - 1):
        (x0, z0), (x1, z1) = line[i], line[i + 1]
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        path.append(node(f"Segment{i}", position=[(x0 + x1) / 2, 0.005, (z0 + z1) / 2], rotation=[0, yaw, 0],
                         scale=[4, 0.01, length + 4], components=[mesh("box", style["path"])]))
    for i, (x, z) in enumerate(positions):
        path.append(node(f"Stand{i}", position=[x, 0.02, z], scale=[3.2, 0.02, 3.2], components=[mesh("cylinder", "#8f8a80")]))
    children.append(node("Path", children=path))

    step_nodes, props = [], []
    stats = {}
    for i, s in enumerate(steps):
        x, z = positions[i]
        yaw = yaws[i] if i else 0  # the character starts facing straight down the level
        enemies = []
        if s != J:
            kinds = []
            for template, count in s["wave"]:
                kinds += [template] * count
            # Gliders start on towers beside the path; ninjas start at the back.
            walkers = [k for k in kinds if k != DELTA]
            gliders = [k for k in kinds if k == DELTA]
            walkers.sort(key=lambda k: k == NINJA)
            spots = formation(len(walkers), rng)
            for n, (k, (lx2, lz2)) in enumerate(zip(walkers, spots)):
                nm = f"{SHORT[k]}{n}"
                if k == NINJA:
                    lz2 += 6
                enemy = {"template": k, "name": nm, "position": r([lx2, 0, lz2]), "rotation": [0, 180, 0]}
                if index >= HP_FROM:
                    enemy["components"] = [{"type": "Enemy", "hp": level_hp(k, index)}]
                enemies.append(enemy)
                stats[k] = stats.get(k, 0) + 1
            for g, _ in enumerate(gliders):
                side = -1 if g % 2 == 0 else 1
                tx, tz = side * 10.5, 20 + 3 * g
                wx, wz = rot(yaw, tx, tz)
                tower_pos = (x + wx, z + wz)
                occupied.append((tower_pos[0], tower_pos[1], 4))
                children.append(node(f"GliderTower{i}_{g}", layer=8, position=[tower_pos[0], 0, tower_pos[1]], rotation=[0, yaw, 0],
                                     components=[{"type": "BoxCollider", "center": [0, 2, 0], "size": [3, 4, 3]}],
                                     children=[part("Body", "box", "#7a6a5a", [0, 2, 0], [3, 4, 3]),
                                               part("Top", "box", "#5a4a3a", [0, 4.05, 0], [3.3, 0.1, 3.3]),
                                               part("Ladder", "box", "#8a6a44", [0, 2, -1.52], [0.6, 4, 0.05])]))
                nm = f"Delta{g}"
                # Lands beside the path in front of the step; the offset is in the glider's own
                # frame, which is turned round to face the step.
                land = (side * 3.0, 11.0)
                offset = [-(land[0] - tx), -4.05, -(land[1] - tz)]
                enemies.append({"template": DELTA, "name": nm, "position": r([tx, 4.05, tz]), "rotation": [0, 180, 0],
                                "components": [{"type": "Delta", "finalPos": {"ref": f"Steps/Step{i}/Enemies/{nm}/Landing"}}] +
                                              ([{"type": "Enemy", "hp": level_hp(DELTA, index)}] if index >= HP_FROM else []),
                                "children": [{"name": "Landing", "position": r(offset)}]})
                stats[DELTA] = stats.get(DELTA, 0) + 1
            for p, k in enumerate(s["props"]):
                side = -1 if p % 2 == 0 else 1
                # Beside the wave, where the character can see and aim at it.
                # A citizen stands farther out, clear of the lane the wave walks down.
                lx2 = side * (4.3 + rng.uniform(0, 0.5) + (3.2 if k == CITIZEN else 0))
                lz2 = 16 + 3 * p + rng.uniform(0, 2)
                wx, wz = rot(yaw, lx2, lz2)
                px, pz = x + wx, z + wz
                occupied.append((px, pz, 3))
                props.append({"template": k, "name": f"{k.split('/')[-1]}{i}_{p}", "position": r([px, 0, pz]),
                              # Faces the character: the citizen is built facing +z like the
                              # enemies, the boxes, the cage and the lucky cat facing -z.
                              "rotation": r([0, yaw + (180 if k == CITIZEN else 0), 0])})
                stats[k] = stats.get(k, 0) + 1
        comp = {"type": "Step", "enemiesParent": {"ref": f"Steps/Step{i}/Enemies"}, "jumpForce": 2, "jumpTime": 1.5,
                "_type": 1 if s == J else 0}
        step_nodes.append(node(f"Step{i}", position=[x, 0, z], rotation=[0, yaw, 0], components=[comp],
                               children=[node("Enemies", children=enemies or None)]))
    if props:
        children.append(node("Props", children=props))

    # Scenery: outside the corridor of the path and away from towers and world objects.
    decor = []
    tries = 0
    want = 46
    while len(decor) < want and tries < 4000:
        tries += 1
        px, pz = rng.uniform(minx + 1, maxx - 1), rng.uniform(minz + 1, maxz - 1)
        d = min(seg_dist((px, pz), line[j], line[j + 1]) for j in range(len(line) - 1))
        if d < 7.5:
            continue
        if any(math.hypot(px - ox, pz - oz) < orad + 2.5 for ox, oz, orad in occupied):
            continue
        kind = rng.choice(style["decor"])
        piece = decor_piece(kind, rng, f"{kind.capitalize()}{len(decor)}")
        piece["position"] = r([px, 0, pz])
        piece["rotation"] = [0, rng.choice([0, 30, 60, 90, 120, 150]) + (yaws[0] if kind in ("wall", "fence", "torii") else 0), 0]
        decor.append(piece)
        occupied.append((px, pz, 2.5))
    # Patches of a second ground colour, flat and without colliders.
    patches = 0
    while patches < 10 and tries < 8000:
        tries += 1
        px, pz = rng.uniform(minx + 4, maxx - 4), rng.uniform(minz + 4, maxz - 4)
        s = rng.uniform(3, 7)
        if min(seg_dist((px, pz), line[j], line[j + 1]) for j in range(len(line) - 1)) < s + 3:
            continue
        decor.append(node(f"Patch{patches}", position=[px, 0.004, pz], scale=[s, 0.02, s * rng.uniform(0.6, 1.2)],
                          rotation=[0, rng.uniform(0, 180), 0], components=[mesh("cylinder", style["patch"])]))
        patches += 1
    # Hills along both sides beyond the ground, so the edge of the world does not show.
    hills = 0
    for j in range(len(line) - 1):
        (x0, z0), (x1, z1) = line[j], line[j + 1]
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        for t in (0.25, 0.75):
            for side in (-1, 1):
                ox, oz = rot(yaw, side * rng.uniform(36, 44), 0)
                hx, hz = x0 + (x1 - x0) * t + ox, z0 + (z1 - z0) * t + oz
                s = rng.uniform(16, 26)
                decor.append(node(f"Hill{hills}", position=[hx, -2, hz], scale=[s, s * rng.uniform(0.4, 0.7), s],
                                  components=[mesh("sphere", style["far"])]))
                hills += 1
    children.append(node("Decor", children=decor))
    children.append(node("Steps", children=step_nodes))

    m = {"name": f"Map{index}",
         "components": [{"type": "Map", "stepsParent": {"ref": "Steps"}},
                        {"type": "NavMeshSurface", "layerMask": 256, "agentRadius": 0.5, "agentHeight": 2}],
         "children": children}
    save(f"Maps/Map{index}", m)
    return stats


def main():
    rng = random.Random(2026)
    plans = list(PLAN)
    for level in range(11, 21):
        plans.append((THEMES[level - 11], later_plan(level, rng)))
    first_seen = {}
    for i, (theme, steps) in enumerate(plans):
        stats = build_map(i, theme, steps, seed=1000 + i)
        for k in stats:
            first_seen.setdefault(k, i + 1)
        n_steps = len(steps)
        print(f"Map{i:<2} level {i + 1:<2} {theme:<10} steps {n_steps} "
              f"(jumps {sum(1 for s in steps if s == J)}) "
              f"waves {[sum(c for _, c in s['wave']) for s in steps if s != J]}")
    print("first level of each kind:", {k.split('/')[-1]: v for k, v in sorted(first_seen.items(), key=lambda kv: kv[1])})


if __name__ == "__main__":
    main()
