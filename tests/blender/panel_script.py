"""Run inside Blender with its interface (see panel_test.py): imports a luminaire
through the File > Import operator, makes its light the active object, shows the
Object Data tab, and saves a screenshot of the window; then quits. A panel
whose drawing fails prints a traceback, which the test looks for.

Environment: ORBICAND_ADDON, ORBICAND_LUMINAIRE (the file), ORBICAND_SCREENSHOT.
"""
import os
import sys

import bpy

sys.path.insert(0, os.environ["ORBICAND_ADDON"])
import orbicand_luminaire  # noqa: E402

orbicand_luminaire.register()
bpy.context.preferences.view.show_splash = False


def import_and_show():
    bpy.context.scene.render.engine = "CYCLES"
    result = bpy.ops.import_scene.orbicand_luminaire(filepath=os.environ["ORBICAND_LUMINAIRE"], setup="IES")
    print("IMPORT", result, flush=True)
    (obj,) = [o for o in bpy.data.objects if o.type == "LIGHT" and "orbicand" in o.data]
    for other in bpy.data.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    for area in bpy.context.screen.areas:
        if area.type == "PROPERTIES":
            area.spaces[0].context = "DATA"
    # The panel's first drawing asks for the diagram's icon, made on the side.
    bpy.app.timers.register(screenshot_and_quit, first_interval=3.0, persistent=True)
    return None


def screenshot_and_quit():
    window = bpy.context.window_manager.windows[0]
    with bpy.context.temp_override(window=window, screen=window.screen, area=window.screen.areas[0]):
        bpy.ops.wm.redraw_timer(type="DRAW_WIN_SWAP", iterations=2)
        bpy.ops.screen.screenshot(filepath=os.environ["ORBICAND_SCREENSHOT"])
    print("SCREENSHOT", flush=True)
    bpy.ops.wm.quit_blender()


# Timers run once the window is up.
bpy.app.timers.register(import_and_show, first_interval=1.0, persistent=True)
