#!/bin/sh
# Runs a test in network and host-name namespaces of its own, with only its
# loopback up, multicast on it: servers that listen on every interface, and
# mDNS, stay inside it. Listing a test program's cases (the build does it)
# needs no namespace.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if ! unshare -rnu true 2>/dev/null; then
  echo "skipped: this machine cannot make a network namespace (unshare -rnu)"
  exit 77
fi
exec unshare -rnu sh -c 'ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo && exec "$@"' sh "$@"
