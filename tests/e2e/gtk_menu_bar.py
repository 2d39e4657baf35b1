#!/usr/bin/python3
# A GTK menu consumer: builds a Gtk.MenuBar from a menu model exported on the
# session bus, as a desktop's global menu does, and prints the label of each
# top-level item, one a line, once they are there. Whatever GTK logs goes to
# standard error. Gives up after 10 seconds with status 1.
#
#   gtk_menu_bar.py BUS_NAME OBJECT_PATH
#   gtk_menu_bar.py --probe      exits 0 where GTK 3 can be imported

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

if sys.argv[1:] == ["--probe"]:
    sys.exit(0)

name, path = sys.argv[1], sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
model = Gio.DBusMenuModel.get(bus, name, path)
bar = Gtk.MenuBar.new_from_model(model)
window = Gtk.Window()
window.add(bar)
window.show_all()

deadline = GLib.get_monotonic_time() + 10 * 1000 * 1000
context = GLib.MainContext.default()
while not bar.get_children() and GLib.get_monotonic_time() < deadline:
    context.iteration(False)
    GLib.usleep(10 * 1000)
# Whatever follows the first items (their labels, a complaint) arrives with them.
while context.pending():
    context.iteration(False)
if not bar.get_children():
    print("gtk_menu_bar.py: no items arrived", file=sys.stderr)
    sys.exit(1)
for item in bar.get_children():
    print(item.get_label())
