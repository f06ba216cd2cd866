"""The Blender add-on in Blender itself, headless: every sample imports, and the
lights it makes are proven in Cycles. A white diffuse floor under the light, an
orthographic camera looking straight down, rendered to OpenEXR and read back
with OpenImageIO; a pixel of a white floor is illuminance / (177.83 pi) (the
add-on's units: Cycles' own candela-to-watt factor for IES data).

Run by CTest:  blender -b --factory-startup --python-exit-code 1 --python addon_test.py
Environment: ORBICAND_ADDON (the folder holding the add-on), PYTHONPATH (the module),
ORBICAND_SAMPLES, ORBICAND_LDT_SAMPLES, ORBICAND_RENDERS (where the pictures are kept).
"""
import math
import os
import pathlib
import sys
import tempfile
import unittest

import bpy
import numpy as np
import OpenImageIO as oiio

sys.path.insert(0, os.environ["ORBICAND_ADDON"])
import orbicand  # noqa: E402
import orbicand_luminaire  # noqa: E402

IES = pathlib.Path(os.environ["ORBICAND_SAMPLES"])
LDT = pathlib.Path(os.environ["ORBICAND_LDT_SAMPLES"])
RENDERS = pathlib.Path(os.environ["ORBICAND_RENDERS"])
LUX_PER_PIXEL = 177.83 * math.pi
TOLERANCE = 0.03


def new_scene(height, extent, size):
    """Floor at z = 0, camera above the light, 3D cursor where the light goes."""
    bpy.ops.wm.read_factory_settings(use_empty=True)  # the add-on stays registered
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 16
    scene.cycles.use_denoising = False
    scene.cycles.light_sampling_threshold = 0.0
    scene.cycles.pixel_filter_type = "BOX"  # a pixel is the mean over its own square of floor
    scene.render.filter_size = 1.0
    scene.render.resolution_x = scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "OPEN_EXR"
    scene.render.image_settings.color_depth = "32"
    world = bpy.data.worlds.new("dark")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.0
    scene.world = world

    half = 1000.0
    mesh = bpy.data.meshes.new("floor")
    mesh.from_pydata([(-half, -half, 0), (half, -half, 0), (half, half, 0), (-half, half, 0)], [], [(0, 1, 2, 3)])
    material = bpy.data.materials.new("white")
    material.use_nodes = True
    nodes = material.node_tree.nodes
    nodes.clear()
    diffuse = nodes.new("ShaderNodeBsdfDiffuse")
    diffuse.inputs["Color"].default_value = (1, 1, 1, 1)
    material.node_tree.links.new(diffuse.outputs["BSDF"], nodes.new("ShaderNodeOutputMaterial").inputs["Surface"])
    mesh.materials.append(material)
    scene.collection.objects.link(bpy.data.objects.new("floor", mesh))

    lens = bpy.data.cameras.new("camera")
    lens.type = "ORTHO"
    lens.ortho_scale = extent
    lens.clip_end = 10 * (height + 1)
    camera = bpy.data.objects.new("camera", lens)
    camera.location = (0, 0, height + 1)  # no rotation: looking down -Z, +X right, +Y up
    scene.collection.objects.link(camera)
    scene.camera = camera
    scene.cursor.location = (0, 0, height)
    return scene


def render(scene, name):
    """Illuminance on the floor, lux, top row first."""
    path = RENDERS / f"{name}.exr"
    scene.render.filepath = str(path)
    bpy.ops.render.render(write_still=True)
    image = oiio.ImageInput.open(str(path))
    pixels = image.read_image(oiio.FLOAT)
    image.close()
    return np.asarray(pixels)[:, :, 0] * LUX_PER_PIXEL


def floor(sample, setup, height, extent, size, tag=""):
    scene = new_scene(height, extent, size)
    result = bpy.ops.import_scene.orbicand_luminaire(filepath=str(sample), setup=setup)
    assert result == {"FINISHED"}, result
    return render(scene, f"{sample.stem}_{setup}{tag}")


def lit_difference(reference, other):
    """Over the lit floor (at least a tenth of the brightest pixel): the mean relative
    difference of the pixels, and the ratio of the flux the two pictures receive."""
    lit = reference >= 0.1 * reference.max()
    relative = np.abs(other[lit] - reference[lit]) / reference[lit]
    return relative.mean(), other[lit].sum() / reference[lit].sum()


def save_side_by_side(rows, path):
    """Rows of pictures, each scaled to its first, as an 8-bit PNG with white gaps."""
    lines = []
    for pictures in rows:
        peak = pictures[0].max()
        gap = np.ones((pictures[0].shape[0], 4))
        line = [p / peak if i == 0 else np.hstack([gap, p / peak]) for i, p in enumerate(pictures)]
        lines.append(np.hstack(line))
        lines.append(np.ones((4, lines[-1].shape[1])))
    grey = np.clip(np.vstack(lines[:-1]), 0, 1) ** (1 / 2.2)
    grey = np.kron(grey, np.ones((3, 3)))
    data = np.ascontiguousarray(np.rint(grey * 255).astype(np.uint8)[:, :, None])
    out = oiio.ImageOutput.create(str(path))
    out.open(str(path), oiio.ImageSpec(data.shape[1], data.shape[0], 1, "uint8"))
    out.write_image(data)
    out.close()


class ImportTest(unittest.TestCase):
    def test_every_sample_imports_as_a_light_at_the_cursor_aimed_down(self):
        samples = sorted(IES.glob("*.ies")) + sorted(LDT.glob("*.ldt"))
        for setup in ("MAP", "IES"):
            scene = new_scene(3.0, 1.0, 8)
            for k, sample in enumerate(samples):
                with self.subTest(sample=sample.name, setup=setup):
                    scene.cursor.location = (k, -1.5, 2.5)
                    before = set(bpy.data.objects)
                    result = bpy.ops.import_scene.orbicand_luminaire(filepath=str(sample), setup=setup, map_size=256)
                    self.assertEqual(result, {"FINISHED"})
                    (obj,) = set(bpy.data.objects) - before
                    lum = orbicand.read(sample)
                    report = lum.report()["photometry"]
                    self.assertEqual(obj.name, orbicand_luminaire.luminaire_name(lum, str(sample))[:63])
                    self.assertEqual(tuple(obj.location), (k, -1.5, 2.5))
                    # The new light is the active, selected object, and the only one selected.
                    self.assertEqual(bpy.context.view_layer.objects.active, obj)
                    self.assertEqual(list(bpy.context.selected_objects), [obj])
                    self.assertEqual(tuple(obj.rotation_euler), (0, 0, 0))  # nadir along -Z
                    light = obj.data
                    self.assertEqual((light.type, light.energy, light.shadow_soft_size), ("POINT", 1.0, 0.0))
                    self.assertTrue(light.node_tree.nodes["Light Output"].inputs["Surface"].is_linked)
                    figures = light["orbicand"]
                    self.assertEqual((figures["flux"], figures["peak"]), (report["flux"], report["peakCandela"]))
                    polar = bpy.data.images[figures["polar"]]
                    self.assertEqual(tuple(polar.size), (256, 256))
                    self.assertTrue(polar.packed_file)
                    if setup == "MAP":
                        (image,) = [n.image for n in light.node_tree.nodes if n.bl_idname == "ShaderNodeTexImage"]
                        self.assertEqual(tuple(image.size), (256, 128))
                        self.assertTrue(image.packed_file)
        # The polar diagram of the last one, to look at.
        polar.filepath_raw = str(RENDERS / "polar_panel.png")
        polar.file_format = "PNG"
        polar.save()

    def test_a_file_that_is_no_luminaire_is_refused_and_adds_nothing(self):
        new_scene(3.0, 1.0, 8)
        with tempfile.TemporaryDirectory() as tmp:
            bad = pathlib.Path(tmp, "bad.ies")
            bad.write_bytes(b"IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 3\n")
            before = len(bpy.data.objects)
            with self.assertRaises(RuntimeError) as caught:
                bpy.ops.import_scene.orbicand_luminaire(filepath=str(bad))
            self.assertIn("bad.ies: no complete candela table", str(caught.exception))
            self.assertEqual(len(bpy.data.objects), before)


class RenderTest(unittest.TestCase):
    def test_illuminance_below_the_light_is_the_nadir_intensity_over_the_height_squared(self):
        cases = [(IES / "erco_stella_1986.ies", 2.5), (IES / "infinity_cylinder_leading_space.ies", 4.0),
                 (LDT / "thorn_susy_cl_isym1.ldt", 3.0), (LDT / "tulux_set_2lampsets_isym4.ldt", 6.0)]
        for sample, height in cases:
            lum = orbicand.read(sample)
            self.assertEqual(lum.vertical_angles[0], 0)
            expected = lum.candela[:, 0].mean() / height ** 2
            for setup in ("MAP", "IES"):
                with self.subTest(sample=sample.name, height=height, setup=setup):
                    # A patch of floor half a degree across, centred below the light.
                    lux = floor(sample, setup, height, 2 * height * math.tan(math.radians(0.25)), 16).mean()
                    self.assertAlmostEqual(lux / expected, 1, delta=TOLERANCE, msg=f"{lux} lux, {expected} expected")

    def test_the_map_and_cycles_ies_node_give_the_same_floor(self):
        cases = [(IES / "iesna91_split_header.ies", 3.0, 12.0),  # rotationally symmetric
                 (IES / "ael_asa_type2_street.ies", 6.0, 48.0),  # street light, symmetric about C0-C180 only
                 (LDT / "ledil_strada_simulation_isym0.ldt", 6.0, 48.0)]  # street light, no symmetry
        rows = []
        for sample, height, extent in cases:
            with self.subTest(sample=sample.name):
                by_map = floor(sample, "MAP", height, extent, 96)
                by_node = floor(sample, "IES", height, extent, 96)
                mean, flux = lit_difference(by_map, by_node)
                self.assertLess(mean, TOLERANCE)
                self.assertAlmostEqual(flux, 1, delta=TOLERANCE)
                rows.append([by_map, by_node])
        save_side_by_side(rows, RENDERS / "floor_map_and_ies_node.png")

    def test_without_the_turn_cycles_ies_node_puts_the_street_light_elsewhere(self):
        # Cycles' node counts C clockwise seen from above, from -Y: handed the light's
        # direction as it is, the street light's throw lands a quarter turn away.
        sample, height, extent = IES / "ael_asa_type2_street.ies", 6.0, 48.0
        by_map = floor(sample, "MAP", height, extent, 96)
        scene = new_scene(height, extent, 96)
        bpy.ops.import_scene.orbicand_luminaire(filepath=str(sample), setup="IES")
        (light,) = [o.data for o in bpy.data.objects if o.type == "LIGHT"]
        nodes = light.node_tree.nodes
        light.node_tree.links.new(nodes["Texture Coordinate"].outputs["Normal"], nodes["IES Texture"].inputs["Vector"])
        mean, _ = lit_difference(by_map, render(scene, "street_unturned"))
        self.assertGreater(mean, 0.2)

    def test_an_ldt_file_and_its_ies_twin_give_the_same_picture(self):
        sample = LDT / "trilux_osido2_isym3.ldt"
        with tempfile.TemporaryDirectory() as tmp:
            twin = pathlib.Path(tmp, "trilux_osido2_twin.ies")
            orbicand.read(sample).to_ies(twin)
            for setup in ("MAP", "IES"):
                with self.subTest(setup=setup):
                    mean, flux = lit_difference(floor(sample, setup, 3.0, 12.0, 48), floor(twin, setup, 3.0, 12.0, 48))
                    self.assertLess(mean, 1e-4)
                    self.assertAlmostEqual(flux, 1, delta=1e-4)


if __name__ == "__main__":
    RENDERS.mkdir(parents=True, exist_ok=True)
    orbicand_luminaire.register()
    outcome = unittest.main(argv=["addon_test"], exit=False, verbosity=2).result
    sys.exit(0 if outcome.wasSuccessful() else 1)
