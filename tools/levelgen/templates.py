"""Writes the enemy variants (all on Enemy0's rig and clips) and the world objects:
content/Enemies/*.json and content/Activables/*.json."""
from common import deep, find, load, mesh, node, part, remove_child, save, walk

BASE = load("Enemies/Enemy0")

# Enemy0's palette, recoloured per look: primary cloth, dark cloth, hood, trim.
PALETTE = {"#7a1616": "primary", "#3a0a0a": "dark", "#5e1010": "hood", "#d4a017": "trim"}


def recolour(n, colours):
    def fn(x):
        for c in x.get("components", []):
            if c.get("type") == "MeshRenderer":
                key = PALETTE.get(c["material"].get("color"))
                if key and key in colours:
                    c["material"]["color"] = colours[key]
    walk(n, fn)


def enemy_fields(n):
    return next(c for c in n["components"] if c["type"] == "Enemy")


def agent_fields(n):
    return next(c for c in n["components"] if c["type"] == "NavMeshAgent")


def variant(name, colours, hp=None, speed=None, ult=None, scale=None):
    e = deep(BASE)
    e["name"] = name
    recolour(e, colours)
    if hp is not None:
        enemy_fields(e)["hp"] = hp
    if ult is not None:
        enemy_fields(e)["ultimatePoints"] = ult
    if speed is not None:
        agent_fields(e)["speed"] = speed
    if scale is not None:
        e["scale"] = [scale] * 3
    return e


def strip_ragdoll(n):
    """A puppet without bodies, joints or colliders (props that only pose)."""
    def fn(x):
        x["components"] = [c for c in x.get("components", []) if c["type"] not in ("Rigidbody", "BoxCollider", "SphereCollider",
                                                                                    "CapsuleCollider", "CharacterJoint")]
        if not x["components"]:
            del x["components"]
    for c in n.get("children", []):
        walk(c, fn)


def smoke():
    return {
        "name": "NinjaSmoke",
        "components": [
            {"type": "FxLifetime", "lifetime": 2.0},
            {"type": "ParticleSystem", "loop": False, "duration": 1, "emissionRate": 0, "bursts": [{"time": 0, "count": 40}],
             "lifetime": 1.3, "lifetimeRandomness": 0.3, "startSpeed": 2.2, "startSize": 1.5, "sizeRandomness": 0.4,
             "startColor": "#8f879c", "shape": "sphere", "radius": 0.7, "gravity": -0.25, "simulationSpace": "world",
             "colorOverLifetime": [[0.75, 0.72, 0.82, 0.95], [0.6, 0.57, 0.66, 0.7], [0.45, 0.42, 0.5, 0]],
             "sizeOverLifetime": [0.7, 1.4, 2.0]}],
    }


def glider():
    wing = "#e8702a"
    return node("Glider", position=[0, 2.75, -0.1], children=[
        part("WingL", "box", wing, [-0.95, 0.05, 0], [1.9, 0.06, 1.1], rotation=[0, 0, 8]),
        part("WingR", "box", wing, [0.95, 0.05, 0], [1.9, 0.06, 1.1], rotation=[0, 0, -8]),
        part("Spine", "box", "#f4e3c4", [0, 0.1, 0], [0.16, 0.1, 1.3]),
        part("Tip", "cone", "#f4e3c4", [0, 0.1, 0.75], [0.18, 0.3, 0.18], rotation=[90, 0, 0]),
        part("Bar", "cylinder", "#2a2a2a", [0, -0.45, 0.05], [0.05, 0.9, 0.05], rotation=[0, 0, 90]),
        part("StrutL", "cylinder", "#2a2a2a", [-0.4, -0.2, 0.05], [0.03, 0.32, 0.03], rotation=[0, 0, -35]),
        part("StrutR", "cylinder", "#2a2a2a", [0.4, -0.2, 0.05], [0.03, 0.32, 0.03], rotation=[0, 0, 35]),
    ])


def barrel_on_back():
    wood, band = "#9a6a38", "#4a4a4a"
    staves = []
    for i, (x, z) in enumerate([(-0.28, 0), (0.28, 0), (0, -0.28), (0, 0.28), (0.2, 0.2), (-0.2, -0.2)]):
        staves.append(node(f"Stave{i}", position=[x, 0.05 * i, z], scale=[0.16, 0.5, 0.08], components=[
            mesh("box", wood), {"type": "Rigidbody", "mass": 1, "useGravity": True},
            {"type": "BoxCollider"}, {"type": "FxLifetime", "lifetime": 3.0, "shrinkFraction": 0.4}]))
    return node("Barrel", position=[0, 0.42, -0.42], components=[
        {"type": "EnemyBarrel", "enemyToSpawn": "Enemies/Enemy0", "fractures": {"ref": "Hips/Torso/Barrel/Fractures"},
         "ultimatePointsSpawn": 40},
        {"type": "BoxCollider", "size": [0.7, 0.9, 0.7]}], children=[
        part("Body", "cylinder", wood, [0, 0, 0], [0.62, 0.42, 0.62]),
        part("BandTop", "cylinder", band, [0, 0.28, 0], [0.66, 0.04, 0.66]),
        part("BandLow", "cylinder", band, [0, -0.28, 0], [0.66, 0.04, 0.66]),
        part("Lid", "cylinder", "#7b5229", [0, 0.43, 0], [0.5, 0.02, 0.5]),
        node("Fractures", active=False, children=staves),
    ])


def enemies():
    save("Enemies/EnemyBlue", variant("EnemyBlue", {"primary": "#1f4f9a", "dark": "#0e2348", "hood": "#173d78", "trim": "#c9d2de"},
                                      hp=14, speed=3.3, ult=55))
    save("Enemies/EnemyGreen", variant("EnemyGreen", {"primary": "#3c7a2a", "dark": "#1c3a12", "hood": "#2f6120", "trim": "#e0c060"},
                                       hp=8, speed=4.4, ult=45))
    save("Enemies/EnemyBrute", variant("EnemyBrute", {"primary": "#6a4a2a", "dark": "#2e1e10", "hood": "#4e361e", "trim": "#b0b0b0"},
                                       hp=30, speed=2.6, ult=90, scale=1.3))

    n = variant("EnemyNinja", {"primary": "#26232e", "dark": "#111016", "hood": "#1b1a22", "trim": "#c0242c"}, hp=10, speed=3.6, ult=60)
    n["components"].append({"type": "Ninja", "_SmokeFx": "Effects/NinjaSmoke"})
    save("Enemies/EnemyNinja", n)
    save("Effects/NinjaSmoke", smoke())

    d = variant("EnemyDelta", {"primary": "#2a8a8a", "dark": "#123e3e", "hood": "#1f6c6c", "trim": "#f0d070"}, hp=10, speed=3.4, ult=60)
    d["children"].append(glider())
    d["children"].append(node("FinalPos", position=[0, 0, 12]))
    d["components"].append({"type": "Delta", "finalPos": {"ref": "FinalPos"}, "delta": {"ref": "Glider"}, "timeBeforeFly": 1, "flyTime": 3})
    save("Enemies/EnemyDelta", d)

    b = variant("EnemyBarrelCarrier", {"primary": "#9a5a1a", "dark": "#4a2a0a", "hood": "#7a4612", "trim": "#d0d0d0"}, hp=12, speed=3.0)
    find(b, "Torso").setdefault("children", []).append(barrel_on_back())
    save("Enemies/EnemyBarrelCarrier", b)

    s = variant("Soldier", {"primary": "#e8e8f0", "dark": "#2a5aa8", "hood": "#d0d8e8", "trim": "#2a5aa8"}, hp=10, speed=3.5, ult=0)
    remove_child(s, "HpBar")
    enemy_fields(s).pop("hpBar", None)
    enemy_fields(s)["_soldier"] = True
    save("Enemies/Soldier", s)


# ---- world objects -----------------------------------------------------------------------------

def fragments(colour, count, size, spread=0.5, height=0.8):
    pieces = []
    for i in range(count):
        x = spread * (1 if i % 2 else -1) * (0.5 + 0.5 * ((i // 2) % 2))
        z = spread * (1 if (i // 2) % 2 else -1) * 0.6
        y = height * (0.3 + 0.6 * ((i % 3) / 2))
        pieces.append(part(f"Piece{i}", "box", colour, [x, y, z], size))
    return node("Fracture", active=False, children=pieces)


def box_body(size):
    return [{"type": "BoxCollider", "center": [0, size / 2, 0], "size": [size, size, size]},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False}]


def tnt(name, kind, body, band, fx):
    s = 1.6
    activable = {"type": "Activable", "activeType": kind, "fxExplosion": {"ref": fx["name"]}, "fracture": {"ref": "Fracture"}}
    return node(name, components=[activable] + box_body(s), children=[
        node("Anchor", position=[0, s / 2, 0]),
        part("Crate", "box", body, [0, s / 2, 0], [s, s, s]),
        part("BandFront", "box", band, [0, s / 2, -s / 2 - 0.01], [s * 0.9, 0.36, 0.02]),
        part("BandBack", "box", band, [0, s / 2, s / 2 + 0.01], [s * 0.9, 0.36, 0.02]),
        part("BandLeft", "box", band, [-s / 2 - 0.01, s / 2, 0], [0.02, 0.36, s * 0.9]),
        part("BandRight", "box", band, [s / 2 + 0.01, s / 2, 0], [0.02, 0.36, s * 0.9]),
        part("Lid", "box", "#2b2b2b", [0, s + 0.04, 0], [s * 0.7, 0.08, s * 0.7]),
        part("Fuse", "cylinder", "#d8c8a0", [0.3, s + 0.25, 0.3], [0.05, 0.22, 0.05]),
        fragments(body, 8, [0.45, 0.45, 0.45]),
        fx,
    ])


def blast():
    return {"name": "Blast", "active": False, "layer": "Spell", "tag": "Explosion", "components": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.5},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "ImpactBoom", "range": 14, "force": 2500, "forceUp": 400, "damages": 10, "forcePush": 0, "currentType": 0,
         "shakeHeavy": True, "fxImpact": {"ref": "Blast/Fire"}}],
        "children": [
            part("Shell", "sphere", [1, 0.5, 0.1, 0.45], [0, 0, 0], [1, 1, 1]),
            {"template": "Effects/GrenadeFire", "name": "Fire", "position": [0, 0.5, 0], "scale": [2, 2, 2]}]}


def flash():
    return {"name": "Flash", "active": False, "layer": "Spell", "scale": [26, 26, 26], "components": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.5},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "FlashImpact", "time": 3, "currentType": 0},
        {"type": "FxLifetime", "lifetime": 1.0, "shrinkFraction": 0.8}],
        "children": [node("Light", scale=[0.6] * 3, components=[
            {"type": "MeshRenderer", "mesh": "sphere", "material": {"color": [1, 1, 0.9, 0.5], "emission": [1, 1, 0.9], "transparent": True}}])]}


def fix_shell(n):
    # Shell colour with transparency and glow, as the grenade's blast has it.
    sh = find(n, "Shell")
    sh["components"][0]["material"] = {"color": [1, 0.5, 0.1, 0.45], "emission": [0.8, 0.4, 0.08], "transparent": True}


def cage():
    s = 2.2
    bars = []
    for i in range(10):
        import math
        a = 2 * math.pi * i / 10
        bars.append(part(f"Bar{i}", "cylinder", "#3a3a40", [math.cos(a) * s / 2, 1.3, math.sin(a) * s / 2], [0.08, 1.25, 0.08]))
    bars.append(part("Roof", "cylinder", "#55555c", [0, 2.6, 0], [s + 0.2, 0.1, s + 0.2]))
    bars.append(part("Lock", "box", "#d4a017", [0, 1.2, -s / 2 - 0.06], [0.3, 0.36, 0.1]))
    pieces = [part(f"Piece{i}", "cylinder", "#3a3a40", [0.5 * ((i % 3) - 1), 1.0 + 0.2 * (i % 2), 0.4 * ((i // 3) - 1)],
                   [0.08, 0.6, 0.08]) for i in range(9)]
    return node("RescueCage", components=[
        {"type": "Activable", "activeType": 2, "soldier": {"ref": "Soldier"}, "fracture": {"ref": "Fracture"}},
        {"type": "BoxCollider", "center": [0, 1.3, 0], "size": [s, 2.6, s]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], children=[
        node("Anchor", position=[0, 1.3, 0]),
        part("Floor", "cylinder", "#6b5a45", [0, 0.05, 0], [s + 0.2, 0.05, s + 0.2]),
        node("Bars", children=bars),
        node("Fracture", active=False, children=pieces),
        {"template": "Enemies/Soldier", "name": "Soldier", "position": [0, 0.1, 0], "rotation": [0, 180, 0]},
    ])


def citizen():
    c = deep(BASE)
    c["name"] = "Citizen"
    recolour(c, {"primary": "#e9d27a", "dark": "#39508a", "hood": "#5a3a22", "trim": "#ffffff"})
    remove_child(c, "HpBar")
    remove_child(c, "Sword")
    remove_child(c, "AttackZone")
    # Bare face instead of the hood's eye strip: skin-coloured head, dark hair cap.
    head = find(c, "Hood")
    head["components"][0]["material"]["color"] = "#e0b08a"
    for nm in ("EyeStrip", "Knot", "Tail"):
        remove_child(c, nm)
    find(c, "Head")["children"].append(part("Hair", "sphere", "#5a3a22", [0, 0.32, -0.04], [0.46, 0.3, 0.46]))
    strip_ragdoll(c)
    c["components"] = [
        {"type": "Activable", "activeType": 3, "hp": 10, "ultimatePoints": 0},
        {"type": "CapsuleCollider", "center": [0, 1.2, 0], "radius": 0.45, "height": 2.4, "direction": 1},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "Animator", "controller": "Animations/Enemy0/Enemy0"}]
    # A sign over the head that says "do not hit": a white and green cross.
    c["children"].insert(0, node("Anchor", position=[0, 1.2, 0]))
    c["children"].append(node("Mark", position=[0, 3.05, 0], children=[
        part("Disc", "cylinder", "#ffffff", [0, 0, 0], [0.55, 0.04, 0.55], rotation=[90, 0, 0]),
        part("CrossV", "box", "#2fb34a", [0, 0, -0.05], [0.12, 0.4, 0.04]),
        part("CrossH", "box", "#2fb34a", [0, 0, -0.05], [0.4, 0.12, 0.04])]))
    return c


def coin_box():
    s = 1.4
    wood = "#a8743c"
    return node("CoinBox", components=[
        {"type": "Activable", "activeType": 4, "fxExplosion": {"ref": "Coins"}, "fracture": {"ref": "Fracture"}}] + box_body(s),
        children=[
            node("Anchor", position=[0, s / 2, 0]),
            part("Crate", "box", wood, [0, s / 2, 0], [s, s, s]),
            part("Plank", "box", "#7b5229", [0, s / 2, -s / 2 - 0.01], [s * 1.02, 0.18, 0.02], rotation=[0, 0, 40]),
            part("CoinMark", "cylinder", "#f2c230", [0, s / 2, -s / 2 - 0.05], [0.6, 0.04, 0.6], rotation=[90, 0, 0]),
            part("CoinMarkBack", "cylinder", "#f2c230", [0, s / 2, s / 2 + 0.05], [0.6, 0.04, 0.6], rotation=[90, 0, 0]),
            part("CoinMarkTop", "cylinder", "#f2c230", [0, s + 0.03, 0], [0.6, 0.04, 0.6]),
            fragments(wood, 6, [0.4, 0.4, 0.4]),
            {"template": "Effects/CoinEnemy", "name": "Coins", "active": False, "position": [0, s, 0], "rotation": [-90, 0, 0]},
        ])


def maneki():
    white, red, gold = "#f6f2ea", "#c8202a", "#f2c230"
    sparkle = {"name": "Sparkle", "active": False, "position": [0, 1.2, 0], "components": [
        {"type": "ParticleSystem", "loop": False, "duration": 0.5, "emissionRate": 0,
         "bursts": [{"time": 0, "count": 26}], "lifetime": 0.8, "startSpeed": 4, "speedRandomness": 0.5, "startSize": 0.22,
         "startColor": gold, "shape": "sphere", "radius": 0.4, "gravity": 0.6, "simulationSpace": "world",
         "colorOverLifetime": [[1, 0.95, 0.5, 1], [1, 0.85, 0.3, 0.8], [1, 0.8, 0.2, 0]], "sizeOverLifetime": [1, 0.8, 0.2]}]}
    return node("Maneki", scale=[2, 2, 2], components=[
        {"type": "Activable", "activeType": 5, "fxExplosion": {"ref": "Sparkle"}},
        {"type": "BoxCollider", "center": [0, 0.7, 0], "size": [0.9, 1.4, 0.8]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], children=[
        node("Anchor", position=[0, 0.7, 0]),
        part("Base", "cylinder", red, [0, 0.08, 0], [0.85, 0.08, 0.75]),
        part("Body", "sphere", white, [0, 0.5, 0], [0.75, 0.75, 0.65]),
        part("Head", "sphere", white, [0, 1.05, 0], [0.62, 0.55, 0.55]),
        part("EarL", "cone", white, [-0.2, 1.35, 0], [0.18, 0.2, 0.14]),
        part("EarR", "cone", white, [0.2, 1.35, 0], [0.18, 0.2, 0.14]),
        part("InnerL", "cone", "#f0a0a8", [-0.2, 1.34, -0.04], [0.1, 0.12, 0.06]),
        part("InnerR", "cone", "#f0a0a8", [0.2, 1.34, -0.04], [0.1, 0.12, 0.06]),
        part("EyeL", "box", "#141414", [-0.12, 1.08, -0.27], [0.1, 0.03, 0.02]),
        part("EyeR", "box", "#141414", [0.12, 1.08, -0.27], [0.1, 0.03, 0.02]),
        part("Nose", "sphere", "#f07080", [0, 1.0, -0.28], [0.06, 0.05, 0.04]),
        part("Collar", "cylinder", red, [0, 0.8, 0], [0.6, 0.05, 0.55]),
        part("Bell", "sphere", gold, [0, 0.74, -0.3], [0.14, 0.14, 0.14]),
        part("PawUp", "capsule", white, [0.33, 1.05, -0.08], [0.16, 0.26, 0.16], rotation=[0, 0, -15]),
        part("PawDown", "sphere", white, [-0.18, 0.55, -0.3], [0.18, 0.16, 0.18]),
        part("Coin", "cylinder", gold, [-0.1, 0.55, -0.34], [0.3, 0.03, 0.42], rotation=[80, 0, 0]),
        sparkle,
    ])


def activables():
    t = tnt("TntBoom", 0, "#c0392b", "#f1c40f", blast())
    fix_shell(t)
    save("Activables/TntBoom", t)
    save("Activables/TntFlash", tnt("TntFlash", 1, "#ecf0f1", "#2980b9", flash()))
    save("Activables/RescueCage", cage())
    save("Activables/Citizen", citizen())
    save("Activables/CoinBox", coin_box())
    save("Activables/Maneki", maneki())


if __name__ == "__main__":
    enemies()
    activables()
