#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes formats/markup/HtmlEntities.h, the named character references of HTML, from the list that
# Python's standard library carries (html.entities.html5, the WHATWG list).
# Run again when that list changes: python3 scripts/gen-html-entities.py > formats/markup/HtmlEntities.h
import html.entities

names = sorted(k[:-1] for k in html.entities.html5 if k.endswith(";"))
legacy = {k for k in html.entities.html5 if not k.endswith(";")}
rows = []
for name in names:
    points = [ord(c) for c in html.entities.html5[name + ";"]]
    second = points[1] if len(points) > 1 else 0
    flag = 1 if name in legacy else 0
    rows.append("{\"%s\",0x%X,0x%X,%d}" % (name, points[0], second, flag))

# The list is the HTML standard's, copyright WHATWG; the standard's portions in source code are
# under the BSD 3-Clause License, which the table's first lines name.
print("// SPDX-License-Identifier: BSD-3-Clause")
print("// The named character references of HTML, sorted by name: one or two code points each, and")
print("// whether the name is also read without its semicolon. Made by scripts/gen-html-entities.py")
print("// from the WHATWG HTML standard's list (html.spec.whatwg.org/entities.json), copyright WHATWG")
print("// (Apple, Google, Mozilla, Microsoft).")
print("#pragma once")
print()
print("namespace kelvoran::formats::html {")
print()
print("struct NamedEntity {")
print("    const char* name;")
print("    char32_t first;")
print("    char32_t second;  // 0 for an entity of one code point")
print("    bool legacy;      // also read without its semicolon, as HTML reads old documents")
print("};")
print()
print("// clang-format off")
print("inline constexpr NamedEntity kNamedEntities[] = {")
line = ""
for r in rows:
    if len(line) + len(r) + 1 > 116:
        print("    " + line.rstrip())
        line = ""
    line += r + ","
if line:
    print("    " + line.rstrip())
print("};")
print("// clang-format on")
print()
print("}  // namespace kelvoran::formats::html")
