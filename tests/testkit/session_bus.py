"""A private D-Bus session bus for tests, with the desktop portal masked:
activated on a test bus it stalls its callers for minutes (WebKit's
start-up, GtkApplication), and no test needs it."""
import os
import shutil
import subprocess


def start_session_bus(root, env):
    """Starts dbus-daemon with its files in ROOT and environment ENV; answers
    the process (the caller ends it by its id) and the bus address."""
    mask = os.path.join(root, "masked-services")
    os.makedirs(mask)
    for name in ("org.freedesktop.portal.Desktop", "org.freedesktop.portal.Documents"):
        with open(os.path.join(mask, name + ".service"), "w") as f:
            f.write("[D-BUS Service]\nName=%s\nExec=%s\n" % (name, shutil.which("false")))
    with open("/usr/share/dbus-1/session.conf") as f:
        conf = f.read()
    conf = conf.replace("<standard_session_servicedirs />",
                        "<servicedir>%s</servicedir>\n  <standard_session_servicedirs />" % mask)
    conf_path = os.path.join(root, "session.conf")
    with open(conf_path, "w") as f:
        f.write(conf)
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + conf_path, "--nofork", "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address.startswith("unix:"):
        bus.kill()
        bus.wait()
        raise RuntimeError("the session bus did not start")
    return bus, address
