#!/usr/bin/python3
"""An independent mDNS peer for the discovery tests, on Debian's python3-zeroconf.

  zeroconf_peer.py INTERFACE browse SECONDS
      browses for the sync service type and prints one JSON list of what it
      resolved: name, server, port, IPv4 addresses, TXT properties.
  zeroconf_peer.py INTERFACE announce JSON
      registers each service of the JSON list ({instance, port, addresses,
      properties}), prints "ready", and withdraws them when its standard
      input closes (or after 30 seconds, whatever the test does).
"""
import json
import select
import socket
import sys
import time

from zeroconf import IPVersion, ServiceBrowser, ServiceInfo, ServiceStateChange, Zeroconf

TYPE = "_nuvel-sync._tcp.local."


def text(value):
    return None if value is None else value.decode("utf-8", "replace")


def browse(zc, seconds):
    found = []

    def changed(zeroconf, service_type, name, state_change):
        if state_change is ServiceStateChange.Added:
            found.append(name)

    ServiceBrowser(zc, TYPE, handlers=[changed])
    time.sleep(seconds)
    resolved = []
    for name in dict.fromkeys(found):
        info = zc.get_service_info(TYPE, name, timeout=2000)
        if info is None:
            continue
        resolved.append({
            "name": info.name,
            "server": info.server,
            "port": info.port,
            "addresses": info.parsed_addresses(IPVersion.V4Only),
            "properties": {text(k): text(v) for k, v in info.properties.items()},
        })
    print(json.dumps(resolved), flush=True)


def announce(zc, services):
    infos = []
    for s in services:
        addresses = [socket.inet_pton(socket.AF_INET6 if ":" in a else socket.AF_INET, a) for a in s["addresses"]]
        # Property values arrive as text, or as a list of byte values for
        # bytes that are not UTF-8, or null for a key without a value.
        properties = {k.encode(): (bytes(v) if isinstance(v, list) else None if v is None else v.encode())
                      for k, v in s["properties"].items()}
        infos.append(ServiceInfo(TYPE, s["instance"] + "." + TYPE, port=s["port"], addresses=addresses,
                                 properties=properties, server=s["instance"].replace(" ", "-") + ".local."))
    for info in infos:
        zc.register_service(info, allow_name_change=False)
    print("ready", flush=True)
    select.select([sys.stdin], [], [], 30)
    for info in infos:
        zc.unregister_service(info)


def main():
    interface, mode, argument = sys.argv[1:4]
    zc = Zeroconf(interfaces=[interface], ip_version=IPVersion.V4Only)
    try:
        if mode == "browse":
            browse(zc, float(argument))
        else:
            announce(zc, json.loads(argument))
    finally:
        zc.close()


if __name__ == "__main__":
    main()
