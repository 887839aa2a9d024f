#!/bin/sh
# Runs a program built by a configure check under Node. emcmake asks for
# --experimental-wasm-threads, which Node 20 no longer knows; it is dropped here.
for arg in "$@"; do
    shift
    [ "$arg" = "--experimental-wasm-threads" ] || set -- "$@" "$arg"
done
NODE_PATH=/usr/share/nodejs exec node "$@"
