"""An environment whose HOME and XDG folders lie in a fresh folder of a test,
so nothing a test starts reads or writes the user's own files."""
import os

XDG_FOLDERS = {"XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache", "XDG_CONFIG_HOME": "config",
               "XDG_STATE_HOME": "state"}


def private_home_env(root, drop):
    """This process's environment less the names in DROP, with HOME in
    ROOT/home, each XDG folder below it and XDG_RUNTIME_DIR in ROOT/run, all
    created."""
    home = os.path.join(root, "home")
    env = {k: v for k, v in os.environ.items() if k not in drop}
    env["HOME"] = home
    for key, name in XDG_FOLDERS.items():
        env[key] = os.path.join(home, name)
    env["XDG_RUNTIME_DIR"] = os.path.join(root, "run")
    for key in list(XDG_FOLDERS) + ["XDG_RUNTIME_DIR"]:
        os.makedirs(env[key], mode=0o700)
    return env
