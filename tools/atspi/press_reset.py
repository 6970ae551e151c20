"""Finds Quillon's "Reset" button through AT-SPI, presses it and reads the box that answers."""
import sys
import time

import pyatspi


def find(root, predicate, depth=0):
    if root is None or depth > 40:
        return None
    try:
        if predicate(root):
            return root
        for child in root:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    except Exception:  # an object that went away while we walked
        return None
    return None


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower().startswith("quillon"):
                return app
        time.sleep(0.2)
    return None


def main():
    app = application()
    if app is None:
        print("press-reset: Quillon did not appear on the accessibility bus", file=sys.stderr)
        return 1
    reset = None
    for _ in range(50):
        reset = find(app, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Reset")
        if reset is not None:
            break
        time.sleep(0.2)
    if reset is None:
        print("press-reset: no push button named Reset", file=sys.stderr)
        return 1
    print("found:", reset.name, "(%s)" % reset.getRoleName())
    action = reset.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)
    for _ in range(50):
        box = find(app, lambda o: o.getRole() == pyatspi.ROLE_DIALOG and "Please select Device" in (o.description or ""))
        if box is not None:
            print("announced:", box.name, "-", box.description)
            ok = find(box, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "OK")
            if ok is not None:
                ok.queryAction().doAction(0)
            return 0
        time.sleep(0.2)
    print("press-reset: no warning box appeared after pressing Reset", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
