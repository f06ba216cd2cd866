# Blender add-on: File > Import > Luminaire (.ies, .ldt). A luminaire file becomes a point
# light at the 3D cursor, aimed down, whose Cycles node set-up gives the floor the
# illuminance the file states. Needs the Python module `orbicand` (see the README).
#
# Units. Cycles converts an IES file's candela to its radiometric light units with one
# fixed factor, 4 pi / 177.83 per candela (the luminous efficacy of the D65 illuminant,
# 177.83 lm/W; Cycles' IES texture node, util/ies.cpp). Both set-ups here use it: a
# light of power 1 W whose emission strength is candela x 4 pi / 177.83 sends
# candela / 177.83 W/sr, so a floor h metres below receives I(0) / h^2 lux as
# I(0) / (177.83 h^2) W/m^2. A white diffuse floor then renders as lux / (177.83 pi).
#
# Set-ups (the light's local frame: nadir -Z, the photometric C0 plane +X, C90 +Y):
#   MAP  the luminaire's lat-long map (orbicand's z-up frame, which is Blender's own
#        equirectangular mapping) looked up by the light's outgoing direction;
#   IES  Cycles' own IES texture node fed with the file (an EULUMDAT file converted to
#        LM-63 on the way). Cycles counts C from -Y towards -X, clockwise seen from
#        above, where LM-63 and EULUMDAT count counter-clockwise from C0: the lookup
#        direction (x, y, z) is handed to the node as (-y, -x, z), which turns Cycles'
#        angles into the file's.

bl_info = {
    "name": "Orbicand luminaires",
    "author": "Orbicand",
    "version": (1, 7, 0),
    "blender": (3, 4, 0),
    "location": "File > Import > Luminaire (.ies, .ldt)",
    "description": "Luminaire files as physically scaled Cycles lights",
    "category": "Import-Export",
}

import math
import os
import tempfile

import bpy
import numpy as np
from bpy.props import CollectionProperty, EnumProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ImportHelper

try:
    import orbicand
except ImportError:  # told to the user when they import
    orbicand = None

CANDELA_TO_WATT = 4 * math.pi / 177.83  # Cycles' factor for IES candela
SETUPS = [
    ("MAP", "Lat-long map", "The luminaire's lat-long light map, looked up by direction"),
    ("IES", "Cycles IES node", "Cycles' own IES texture node fed with the file"),
]
POLAR_SIZE = 256


def shown(text):
    """Text from a file as a label shows it: control characters become '?'."""
    return "".join(c if c.isprintable() else "?" for c in text)


def luminaire_name(lum, path):
    """The luminaire's name, else its catalogue number, else the file's name."""
    keywords = dict(lum.keywords)
    for key in ("LUMINAIRE", "LUMCAT"):
        value = keywords.get(key, "").strip()
        if value and value.lower() != "not stated":
            return shown(value)
    return shown(os.path.splitext(os.path.basename(path))[0])


def key_figures(report):
    """The report's key figures, as the panel shows them."""
    p = report["photometry"]
    return {
        "flux": p["flux"],
        "peak": p["peakCandela"],
        "beam": max(p["beamAngle0"], p["beamAngle90"]),
        "field": max(p["fieldAngle0"], p["fieldAngle90"]),
        "efficacy": p["efficacy"] or 0.0,
    }


def polar_pixels(curves, peak, size=POLAR_SIZE):
    """The polar candela diagram as RGBA rows, bottom row first (Blender's order): rings at
    quarters of the peak, the C0-C180 pair in red, the C90-C270 pair in blue (and the pair
    through the peak in green when it lies in neither), the photometric axis pointing down."""
    image = np.ones((size, size, 4), dtype=np.float32)
    image[:, :, :3] = 0.97
    centre = (size - 1) / 2.0
    radius = size * 0.46

    def plot(x, y, colour, width=2):
        col = np.clip(np.rint(centre + x), 0, size - 1).astype(int)
        row = np.clip(np.rint(centre - y), 0, size - 1).astype(int)  # top-down rows
        for dr in range(width):
            for dc in range(width):
                image[np.clip(row + dr, 0, size - 1), np.clip(col + dc, 0, size - 1), :3] = colour

    t = np.linspace(0, 2 * math.pi, 720)
    for ring in (0.25, 0.5, 0.75, 1.0):
        plot(radius * ring * np.cos(t), radius * ring * np.sin(t), (0.78, 0.78, 0.78))
    line = np.linspace(-radius, radius, 400)
    plot(line, 0 * line, (0.78, 0.78, 0.78))
    plot(0 * line, line, (0.78, 0.78, 0.78))
    peak = max(peak, 1e-30)
    pairs = [("0", (0.8, 0.1, 0.1)), ("90", (0.1, 0.25, 0.8))]
    if "peakPlane" in curves:  # the pair through the peak, when it lies in neither
        pairs.append(("Peak", (0.1, 0.6, 0.2)))
    for pair, colour in pairs:
        angles = np.radians(curves["angles" + pair])
        if len(angles) < 2:
            continue
        fine = np.linspace(angles[0], angles[-1], 2000)
        for side, sign in (("right", 1), ("left", -1)):
            r = radius * np.interp(fine, angles, curves[side + pair]) / peak
            plot(sign * r * np.sin(fine), -r * np.cos(fine), colour, width=4)
    return image[::-1].copy()


def polar_image(lum, report, name):
    image = bpy.data.images.new(name + " polar", POLAR_SIZE, POLAR_SIZE, alpha=True)
    image.pixels.foreach_set(polar_pixels(lum.polar_curves(), report["photometry"]["peakCandela"]).ravel())
    image.pack()
    return image


def ies_text(lum, path):
    """The text Cycles' IES node reads: the file itself, or an EULUMDAT file as LM-63."""
    if lum.format == "EULUMDAT":
        data = lum.to_ies()
    else:
        with open(path, "rb") as f:
            data = f.read()
    return data.decode("latin-1")


def map_image(lum, name, size):
    """The lat-long light map in candela (z-up), as an OpenEXR file packed into the .blend."""
    folder = tempfile.mkdtemp(prefix="orbicand-")
    path = os.path.join(folder, "latlong.exr")
    lum.write_map(path, "latlong", size, format="exr32", frame="z-up", scale="candela")
    image = bpy.data.images.load(path)
    image.name = name + " latlong"
    image.colorspace_settings.name = "Non-Color"
    image.pack()
    os.remove(path)
    os.rmdir(folder)
    return image


def build_nodes(light, lum, report, path, setup, map_size):
    tree = light.node_tree
    tree.nodes.clear()
    nodes, links = tree.nodes, tree.links
    output = nodes.new("ShaderNodeOutputLight")
    emission = nodes.new("ShaderNodeEmission")
    emission.inputs["Color"].default_value = (1, 1, 1, 1)
    links.new(emission.outputs["Emission"], output.inputs["Surface"])
    coordinates = nodes.new("ShaderNodeTexCoord")  # Normal: the outgoing direction, light space
    if setup == "IES":
        text = bpy.data.texts.new(light.name + ".ies")
        text.write(ies_text(lum, path))
        split = nodes.new("ShaderNodeSeparateXYZ")
        turned = nodes.new("ShaderNodeCombineXYZ")
        links.new(coordinates.outputs["Normal"], split.inputs["Vector"])
        for source, target in (("Y", "X"), ("X", "Y")):
            negate = nodes.new("ShaderNodeMath")
            negate.operation = "MULTIPLY"
            negate.inputs[1].default_value = -1.0
            links.new(split.outputs[source], negate.inputs[0])
            links.new(negate.outputs["Value"], turned.inputs[target])
        links.new(split.outputs["Z"], turned.inputs["Z"])
        ies = nodes.new("ShaderNodeTexIES")
        ies.mode = "INTERNAL"
        ies.ies = text
        # Cycles multiplies by the ballast factor and the number after it; the
        # file's candela (times its multiplier) is what the figures and the map give.
        header = report["header"]
        extra = header["ballastFactor"] * header["futureUse"]
        ies.inputs["Strength"].default_value = 1.0 / extra if extra > 0 else 1.0
        links.new(turned.outputs["Vector"], ies.inputs["Vector"])
        links.new(ies.outputs["Fac"], emission.inputs["Strength"])
    else:
        # Blender's equirectangular mapping, u = 1/2 - atan2(y, x) / 2 pi, v = 1/2 + asin(z) / pi
        # (v from the bottom row), worked out here so that the image can be clamped at its top
        # and bottom edges: the environment texture node wraps them, and the half row at the
        # nadir would blend with the zenith's.
        split = nodes.new("ShaderNodeSeparateXYZ")
        links.new(coordinates.outputs["Normal"], split.inputs["Vector"])

        def math_node(operation, first, second=None):
            node = nodes.new("ShaderNodeMath")
            node.operation = operation
            for socket, value in zip(node.inputs, (first, second)):
                if isinstance(value, bpy.types.NodeSocket):
                    links.new(value, socket)
                elif value is not None:
                    socket.default_value = value
            return node.outputs["Value"]

        azimuth = math_node("ARCTAN2", split.outputs["Y"], split.outputs["X"])
        u = math_node("ADD", math_node("MULTIPLY", azimuth, -0.5 / math.pi), 0.5)
        height = math_node("MINIMUM", math_node("MAXIMUM", split.outputs["Z"], -1.0), 1.0)
        v = math_node("ADD", math_node("MULTIPLY", math_node("ARCSINE", height), 1.0 / math.pi), 0.5)
        uv = nodes.new("ShaderNodeCombineXYZ")
        links.new(u, uv.inputs["X"])
        links.new(v, uv.inputs["Y"])
        texture = nodes.new("ShaderNodeTexImage")
        texture.image = map_image(lum, light.name, map_size)
        texture.interpolation = "Linear"
        texture.extension = "EXTEND"
        links.new(uv.outputs["Vector"], texture.inputs["Vector"])
        links.new(math_node("MULTIPLY", texture.outputs["Color"], CANDELA_TO_WATT), emission.inputs["Strength"])
    for column, node in enumerate(nodes):
        node.location = (200 * column - 800, 0)


def add_light(context, lum, path, setup="MAP", map_size=1024):
    """A point light for the luminaire at the 3D cursor, aimed down; returns its object."""
    name = luminaire_name(lum, path)
    light = bpy.data.lights.new(name, "POINT")
    light.energy = 1.0  # W; the node strength carries the candela
    light.shadow_soft_size = 0.0  # a point, as photometry measures it
    light.use_nodes = True
    report = lum.report()
    build_nodes(light, lum, report, path, setup, map_size)
    light["orbicand"] = dict(key_figures(report), source=os.path.basename(path), setup=setup,
                             polar=polar_image(lum, report, name).name)
    obj = bpy.data.objects.new(name, light)
    obj.location = context.scene.cursor.location
    context.collection.objects.link(obj)
    return obj


class IMPORT_SCENE_OT_orbicand_luminaire(bpy.types.Operator, ImportHelper):
    """Import luminaire files (IES LM-63, EULUMDAT) as physically scaled Cycles lights"""

    bl_idname = "import_scene.orbicand_luminaire"
    bl_label = "Import Luminaire"
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ".ies"
    filter_glob: StringProperty(default="*.ies;*.ldt;*.IES;*.LDT", options={"HIDDEN"})
    files: CollectionProperty(type=bpy.types.OperatorFileListElement, options={"HIDDEN", "SKIP_SAVE"})
    directory: StringProperty(subtype="DIR_PATH", options={"HIDDEN", "SKIP_SAVE"})
    setup: EnumProperty(name="Set-up", items=SETUPS, default="MAP")
    map_size: IntProperty(name="Map width", default=1024, min=64, max=8192,
                          description="Width of the lat-long map in pixels (the height is half)")

    def execute(self, context):
        if orbicand is None:
            self.report({"ERROR"}, "The Python module orbicand is not installed (see Orbicand's README)")
            return {"CANCELLED"}
        paths = [os.path.join(self.directory, f.name) for f in self.files if f.name] or [self.filepath]
        created = []
        for path in paths:
            try:
                lum = orbicand.read(path)
            except (orbicand.Error, OSError) as e:
                self.report({"ERROR"}, shown(str(e)))
                continue
            created.append(add_light(context, lum, path, self.setup, self.map_size))
        # The new lights are what is selected, the last of them active, as after any import.
        if created:
            for obj in context.view_layer.objects:
                obj.select_set(obj in created)
            context.view_layer.objects.active = created[-1]
        if created and context.scene.render.engine != "CYCLES":
            self.report({"WARNING"}, "Light nodes render in Cycles only")
        return {"FINISHED"} if created else {"CANCELLED"}


class DATA_PT_orbicand_luminaire(bpy.types.Panel):
    bl_label = "Luminaire"
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "data"

    @classmethod
    def poll(cls, context):
        return context.light is not None and "orbicand" in context.light

    def draw(self, context):
        figures = context.light["orbicand"]
        layout = self.layout
        column = layout.column(align=True)
        column.label(text="File: " + shown(figures["source"]))
        column.label(text=f"Flux: {figures['flux']:.5g} lm")
        column.label(text=f"Peak: {figures['peak']:.5g} cd")
        column.label(text=f"Beam angle: {figures['beam']:.4g}\u00b0")
        column.label(text=f"Field angle: {figures['field']:.4g}\u00b0")
        efficacy = figures["efficacy"]
        column.label(text=f"Efficacy: {efficacy:.4g} lm/W" if efficacy > 0 else "Efficacy: not given")
        image = bpy.data.images.get(figures["polar"])
        if image is not None:
            image.preview_ensure()
            layout.template_icon(icon_value=image.preview.icon_id, scale=10.0)


def menu_entry(self, context):
    self.layout.operator(IMPORT_SCENE_OT_orbicand_luminaire.bl_idname, text="Luminaire (.ies, .ldt)")


CLASSES = (IMPORT_SCENE_OT_orbicand_luminaire, DATA_PT_orbicand_luminaire)


def register():
    for c in CLASSES:
        bpy.utils.register_class(c)
    bpy.types.TOPBAR_MT_file_import.append(menu_entry)


def unregister():
    bpy.types.TOPBAR_MT_file_import.remove(menu_entry)
    for c in reversed(CLASSES):
        bpy.utils.unregister_class(c)
