#!/bin/sh
# Runs a test in a network namespace of its own, with only its loopback up:
# servers that listen on every interface, and multicast, stay inside it.
# Listing a test program's cases (the build does it) needs no namespace.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: this machine cannot make a network namespace (unshare -rn)"
  exit 77
fi
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
