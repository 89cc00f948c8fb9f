"""Small helpers shared by the level content generators: nodes, meshes, colours."""
import copy
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")


def load(path):
    with open(os.path.join(CONTENT, path + ".json")) as f:
        return json.load(f)


def dumps(v, indent=0):
    """JSON with one key per line and short lists (vectors, colours) kept on one line."""
    pad = " " * indent
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f'{pad} {json.dumps(k)}: {dumps(x, indent + 1)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        items = [pad + " " + dumps(x, indent + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(v)


def save(path, node):
    full = os.path.join(CONTENT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(dumps(node))
        f.write("\n")


def r(v, nd=2):
    if isinstance(v, (list, tuple)):
        return [r(x, nd) for x in v]
    return round(float(v), nd) if isinstance(v, float) else v


def node(name, position=None, scale=None, rotation=None, components=None, children=None, **extra):
    n = {"name": name}
    n.update(extra)
    if position is not None:
        n["position"] = r(list(position))
    if rotation is not None:
        n["rotation"] = r(list(rotation))
    if scale is not None:
        n["scale"] = r(list(scale)) if isinstance(scale, (list, tuple)) else [r(scale)] * 3
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(kind, color, emission=None, transparent=False):
    m = {"color": color}
    if emission is not None:
        m["emission"] = emission
    if transparent:
        m["transparent"] = True
    return {"type": "MeshRenderer", "mesh": kind, "material": m}


def part(name, kind, color, position, scale, rotation=None, **extra):
    return node(name, position=position, scale=scale, rotation=rotation, components=[mesh(kind, color)], **extra)


def deep(n):
    return copy.deepcopy(n)


def walk(n, fn):
    fn(n)
    for c in n.get("children", []):
        walk(c, fn)


def find(n, name):
    if n.get("name") == name:
        return n
    for c in n.get("children", []):
        f = find(c, name)
        if f:
            return f
    return None


def remove_child(n, name):
    n["children"] = [c for c in n.get("children", []) if c.get("name") != name]
    for c in n.get("children", []):
        remove_child(c, name)
