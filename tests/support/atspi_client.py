#!/usr/bin/python3
"""Reads an application over the accessibility bus as a screen reader does.

Run with Debian's own python3, which has pyatspi, in the environment of the
application's session (DISPLAY, DBUS_SESSION_BUS_ADDRESS). Prints JSON.

  atspi_client.py tree APP
      the application's tree: each object's role, name, description,
      states, extents on the desktop, actions, text and value, and its
      children (an empty object when APP is not on the bus)
  atspi_client.py press APP ROLE NAME
      does the first action of the first showing object of that role and
      name, as a reader's "activate" does
  atspi_client.py watch APP SECONDS
      prints the text, name and value changes the application tells in
      that time, one JSON object a line, as they come
"""

import json
import sys

import pyatspi
from gi.repository import GLib


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def optional(read):
    try:
        return read()
    except (NotImplementedError, GLib.GError, AttributeError):
        return None


def describe(obj):
    states = obj.getState()
    node = {
        "role": obj.getRoleName(),
        "name": obj.name,
        "description": obj.description,
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
        "children": [],
    }
    component = optional(obj.queryComponent)
    if component is not None:
        e = component.getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [e.x, e.y, e.width, e.height]
    action = optional(obj.queryAction)
    if action is not None:
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    text = optional(obj.queryText)
    if text is not None:
        node["text"] = text.getText(0, -1)
    value = optional(obj.queryValue)
    if value is not None:
        node["value"] = {
            "current": value.currentValue,
            "minimum": value.minimumValue,
            "maximum": value.maximumValue,
        }
    for index in range(obj.childCount):
        child = obj.getChildAtIndex(index)
        if child is not None:
            node["children"].append(describe(child))
    return node


def find(obj, role, name):
    if (obj.getRoleName() == role and obj.name == name
            and obj.getState().contains(pyatspi.STATE_SHOWING)):
        return obj
    for index in range(obj.childCount):
        child = obj.getChildAtIndex(index)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def tree(app_name):
    app = application(app_name)
    print(json.dumps(describe(app) if app is not None else {}))
    return 0


def press(app_name, role, name):
    app = application(app_name)
    target = find(app, role, name) if app is not None else None
    if target is None:
        print(json.dumps({"error": "no showing %s named %r" % (role, name)}))
        return 1
    target.queryAction().doAction(0)
    print(json.dumps({"pressed": name}))
    return 0


def watch(app_name, seconds):
    def tell(event):
        try:
            if event.host_application.name != app_name:
                return
            source = event.source
            print(json.dumps({
                "type": event.type,
                "role": source.getRoleName(),
                "name": source.name,
                "detail": str(event.any_data),
            }), flush=True)
        except GLib.GError:
            pass

    kinds = ["object:text-changed", "object:property-change:accessible-name",
             "object:property-change:accessible-value"]
    pyatspi.Registry.registerEventListener(tell, *kinds)
    GLib.timeout_add(int(float(seconds) * 1000), pyatspi.Registry.stop)
    print(json.dumps({"watching": app_name}), flush=True)
    pyatspi.Registry.start()
    return 0


def main(arguments):
    commands = {"tree": (tree, 1), "press": (press, 3), "watch": (watch, 2)}
    if not arguments or arguments[0] not in commands or len(arguments) - 1 != commands[arguments[0]][1]:
        sys.stderr.write(__doc__)
        return 2
    command, _ = commands[arguments[0]]
    return command(*arguments[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
