#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An audio server that takes every connection and never answers: listens on the Unix socket
PATH, accepts, and holds each connection open without a word until it is killed.

Usage: silent-server.py PATH
"""
import socket
import sys

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    held.append(server.accept()[0])
