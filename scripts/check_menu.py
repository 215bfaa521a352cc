#!/usr/bin/env python3
"""Checks the main menu and accelerator fragment against the id headers; exits 1 on any problem."""

import argparse
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

TOP_LEVEL = ["&File", "&View", "&Edit", "&Copy", "&Select", "Se&lection", "Checksu&m",
             "&Operations", "Fin&d", "&Replace", "&GoTo", "&Bookmarks", "&Tools", "Fon&t",
             "&Help"]
MENU_ID = 128
EXIT_TEXT = "E&xit"
EXIT_ID = 57665

ITEM_OPTIONS = {"CHECKED", "GRAYED", "INACTIVE", "MENUBARBREAK", "MENUBREAK", "HELP"}
ACCEL_FLAGS = {"VIRTKEY", "ASCII", "CONTROL", "SHIFT", "ALT", "NOINVERT"}
MEMORY_OPTIONS = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE", "IMPURE"}
KEY_NAMES = {"VK_DELETE": "Del", "VK_INSERT": "Ins", "VK_HOME": "Home", "VK_END": "End",
             "VK_ADD": "Num+", "VK_SUBTRACT": "Num-", "VK_MULTIPLY": "Num*",
             "VK_DIVIDE": "Num/", "VK_RETURN": "Enter", "VK_ESCAPE": "Esc",
             "VK_BACK": "Backspace", "VK_TAB": "Tab", "VK_PRIOR": "PgUp", "VK_NEXT": "PgDn",
             "VK_LEFT": "Left", "VK_RIGHT": "Right", "VK_UP": "Up", "VK_DOWN": "Down",
             "VK_SPACE": "Space"}
KEY_NAMES.update({f"VK_F{n}": f"F{n}" for n in range(1, 25)})


class Problems:
    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append(f"{where}: {text}")


def read_defines(paths, problems):
    """Returns {name: (value, where)}; reports names defined twice with different values."""
    raw = {}
    for path in paths:
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = re.match(r"\s*#\s*define\s+(\w+)\s+(\S+)", line)
            if m:
                raw.setdefault(m.group(1), []).append((m.group(2), f"{path.name}:{number}"))
    defines = {}
    for name, entries in raw.items():
        values = {resolve_literal(value, raw) for value, _ in entries}
        if len(values) > 1:
            places = ", ".join(f"{where} = {value}" for value, where in entries)
            problems.add(name, f"defined with different values ({places})")
        value = resolve_literal(entries[0][0], raw)
        if value is None:
            problems.add(entries[0][1], f"{name} has no numeric value ({entries[0][0]})")
        defines[name] = (value, entries[0][1])
    return defines, raw


def resolve_literal(text, raw, depth=0):
    text = text.strip("()")
    if re.fullmatch(r"\d+", text):
        return int(text)
    if re.fullmatch(r"0[xX][0-9a-fA-F]+", text):
        return int(text, 16)
    if text in raw and depth < 10:
        return resolve_literal(raw[text][0][0], raw, depth + 1)
    return None


def tokenize(text):
    """Yields (kind, value, line) with kind STR, WORD or ','; comments and # lines dropped."""
    tokens = []
    line = 1
    i = 0
    at_line_start = True
    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r":
            i += 1
            continue
        if at_line_start and c == "#":
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == '"':
            j = i + 1
            value = []
            while j < len(text):
                if text[j] == '"':
                    if text.startswith('""', j):
                        value.append('"')
                        j += 2
                        continue
                    break
                if text[j] == "\\" and j + 1 < len(text):
                    value.append({"t": "\t", "\\": "\\", "a": "\a", "n": "\n"}.get(text[j + 1], text[j + 1]))
                    j += 2
                    continue
                value.append(text[j])
                j += 1
            tokens.append(("STR", "".join(value), line))
            i = j + 1
        elif c == ",":
            tokens.append((",", ",", line))
            i += 1
        else:
            m = re.compile(r"[^\s,\"]+").match(text, i)
            tokens.append(("WORD", m.group(0), line))
            i = m.end()
    return tokens


class Parser:
    def __init__(self, tokens, name, problems):
        self.tokens = tokens
        self.pos = 0
        self.name = name
        self.problems = problems

    def peek(self, offset=0):
        index = self.pos + offset
        return self.tokens[index] if index < len(self.tokens) else ("EOF", "", 0)

    def take(self):
        token = self.peek()
        self.pos += 1
        return token

    def where(self, token=None):
        return f"{self.name}:{(token or self.peek())[2]}"

    def expect_begin(self):
        token = self.take()
        if token[1] not in ("BEGIN", "{"):
            raise SyntaxError(f"{self.where(token)}: BEGIN expected, found {token[1]!r}")

    def is_end(self):
        return self.peek()[1] in ("END", "}")

    def skip_commas(self):
        while self.peek()[0] == ",":
            self.take()

    def menu_items(self):
        """Parses items up to END; returns a list of dicts."""
        items = []
        while not self.is_end():
            token = self.take()
            if token[0] == "EOF":
                raise SyntaxError(f"{self.name}: END missing")
            if token[1] == "POPUP":
                text = self.take()
                if text[0] != "STR":
                    raise SyntaxError(f"{self.where(text)}: POPUP needs a text")
                while self.peek()[1] in ITEM_OPTIONS or self.peek()[0] == ",":
                    self.take()
                self.expect_begin()
                children = self.menu_items()
                self.take()
                items.append({"kind": "popup", "text": text[1], "line": token[2], "items": children})
            elif token[1] == "MENUITEM":
                if self.peek()[1] == "SEPARATOR":
                    self.take()
                    items.append({"kind": "separator", "line": token[2]})
                    continue
                text = self.take()
                comma = self.take()
                ident = self.take()
                if text[0] != "STR" or comma[0] != "," or ident[0] != "WORD":
                    raise SyntaxError(f"{self.where(token)}: MENUITEM \"text\", id expected")
                options = []
                while self.peek()[0] == "," or self.peek()[1] in ITEM_OPTIONS:
                    option = self.take()
                    if option[0] == "WORD":
                        options.append(option[1])
                items.append({"kind": "item", "text": text[1], "id": ident[1],
                              "line": token[2], "options": options})
            else:
                raise SyntaxError(f"{self.where(token)}: unexpected {token[1]!r} in a menu")
        return items

    def accelerators(self):
        entries = []
        while not self.is_end():
            first = self.peek()
            if first[0] == "EOF":
                raise SyntaxError(f"{self.name}: END missing")
            line_tokens = []
            while self.peek()[2] == first[2] and not self.is_end() and self.peek()[0] != "EOF":
                line_tokens.append(self.take())
            parts = [t for t in line_tokens if t[0] != ","]
            if len(parts) < 2:
                raise SyntaxError(f"{self.name}:{first[2]}: accelerator needs a key and an id")
            entries.append({"key": parts[0], "id": parts[1][1],
                            "flags": [t[1] for t in parts[2:]], "line": first[2]})
        return entries

    def resources(self):
        """Returns {(name, type): body} for the resources of the script."""
        found = {}
        while self.peek()[0] != "EOF":
            name = self.take()
            kind = self.take()
            while self.peek()[1] in MEMORY_OPTIONS:
                self.take()
            if kind[1] == "MENU":
                self.expect_begin()
                found[(name[1], "MENU")] = (self.menu_items(), name[2])
                self.take()
            elif kind[1] == "ACCELERATORS":
                self.expect_begin()
                found[(name[1], "ACCELERATORS")] = (self.accelerators(), name[2])
                self.take()
            else:
                raise SyntaxError(f"{self.where(name)}: only a MENU and ACCELERATORS are expected here, found {name[1]} {kind[1]}")
        return found


def walk(items):
    for item in items:
        yield item
        if item["kind"] == "popup":
            yield from walk(item["items"])


def accelerator_text(entry, problems, where):
    key_kind, key, _ = entry["key"]
    flags = set(entry["flags"])
    unknown = flags - ACCEL_FLAGS
    if unknown:
        problems.add(where, f"unknown accelerator flags {sorted(unknown)}")
    if key_kind == "STR":
        if "VIRTKEY" in flags:
            if not re.fullmatch(r"[A-Z0-9]", key):
                problems.add(where, f"virtual key {key!r} must be one upper-case letter or digit")
            name = key
        elif key.startswith("^") and len(key) == 2:
            return f"Ctrl+{key[1].upper()}", ("ASCII", key.upper(), frozenset())
        else:
            if flags & {"CONTROL", "SHIFT", "ALT"}:
                problems.add(where, "modifiers need VIRTKEY")
            return key, ("ASCII", key, frozenset())
    else:
        if "VIRTKEY" not in flags:
            problems.add(where, f"{key} needs VIRTKEY")
        name = KEY_NAMES.get(key, key)
    modifiers = [m for m, label in (("CONTROL", "Ctrl"), ("SHIFT", "Shift"), ("ALT", "Alt")) if m in flags]
    labels = {"CONTROL": "Ctrl", "SHIFT": "Shift", "ALT": "Alt"}
    text = "".join(labels[m] + "+" for m in modifiers) + name
    return text, ("VIRTKEY", key, frozenset(modifiers))


def check(rc_path, header_paths, own_header):
    problems = Problems()
    defines, raw = read_defines(header_paths, problems)

    for name, entries in raw.items():
        files = {where.split(":")[0] for _, where in entries}
        if own_header.name in files and len(files) > 1:
            problems.add(name, f"{own_header.name} redefines a name of {sorted(files - {own_header.name})}")

    # The accelerators live beside the menu, in accel128.rc.
    text = rc_path.read_text(encoding="utf-8")
    accel_path = rc_path.with_name("accel128.rc")
    if accel_path.exists():
        text += "\n" + accel_path.read_text(encoding="utf-8")
    tokens = tokenize(text)
    try:
        resources = Parser(tokens, rc_path.name, problems).resources()
    except SyntaxError as error:
        problems.add(rc_path.name, f"cannot parse: {error}")
        return problems, None

    summary = {}
    menus = [(key, body) for key, body in resources.items() if key[1] == "MENU"]
    accels = [(key, body) for key, body in resources.items() if key[1] == "ACCELERATORS"]
    if len(menus) != 1 or len(accels) != 1:
        problems.add(rc_path.name, "exactly one MENU and one ACCELERATORS resource expected")
        return problems, None

    for (name, kind), (_, line) in resources.items():
        value = defines.get(name, (None,))[0] if not name.isdigit() else int(name)
        if value != MENU_ID:
            problems.add(f"{rc_path.name}:{line}", f"{kind} resource {name} is not {MENU_ID}")

    def command_value(ident, where):
        if re.fullmatch(r"\d+", ident):
            return int(ident)
        if ident not in defines:
            problems.add(where, f"{ident} is not defined")
            return None
        return defines[ident][0]

    menu_items, _ = menus[0][1]
    number_names = {}
    commands = {}
    for item in walk(menu_items):
        where = f"{rc_path.name}:{item['line']}"
        if item["kind"] == "popup" and not item["items"]:
            problems.add(where, f"popup {item['text']!r} is empty (a resource compiler turns it into a plain item)")
        if item["kind"] != "item":
            continue
        value = command_value(item["id"], where)
        if value is None:
            continue
        number_names.setdefault(value, set()).add(item["id"])
        commands.setdefault(item["id"], []).append(item)
        if value == 0:
            problems.add(where, f"{item['text']!r} has command id 0")

    captions = [item.get("text") for item in menu_items]
    if any(item["kind"] != "popup" for item in menu_items):
        problems.add(rc_path.name, "the menu bar may hold popups only")
    if captions != TOP_LEVEL:
        problems.add(rc_path.name, f"top-level popups are {captions}, expected {TOP_LEVEL}")

    file_popup = menu_items[0] if menu_items and menu_items[0]["kind"] == "popup" else None
    if file_popup is None or file_popup.get("text") != "&File":
        problems.add(rc_path.name, "the first popup is not \"&File\"")
    else:
        tail = file_popup["items"][-2:]
        if (len(tail) != 2 or tail[0]["kind"] != "separator" or tail[1]["kind"] != "item"
                or tail[1]["text"].split("\t")[0] != EXIT_TEXT
                or command_value(tail[1]["id"], rc_path.name) != EXIT_ID):
            problems.add(rc_path.name, f"\"&File\" must end with a separator and \"{EXIT_TEXT}\" ({EXIT_ID})")

    accel_entries, _ = accels[0][1]
    accel_by_command = {}
    seen_keys = {}
    for entry in accel_entries:
        where = f"{rc_path.name}:{entry['line']}"
        value = command_value(entry["id"], where)
        if value is not None:
            number_names.setdefault(value, set()).add(entry["id"])
        text, key = accelerator_text(entry, problems, where)
        if key in seen_keys:
            problems.add(where, f"key {text} is bound twice (also line {seen_keys[key]})")
        seen_keys[key] = entry["line"]
        accel_by_command.setdefault(entry["id"], []).append(text)
        if entry["id"] not in commands:
            problems.add(where, f"{text} is bound to {entry['id']}, which is in no menu item")

    for value, names in sorted(number_names.items()):
        if len(names) > 1:
            problems.add(rc_path.name, f"the number {value} is used under several names: {sorted(names)}")

    for ident, items in commands.items():
        for item in items:
            where = f"{rc_path.name}:{item['line']}"
            shown = item["text"].split("\t")[1] if "\t" in item["text"] else None
            bound = accel_by_command.get(ident, [])
            # An item may show several keys of its command: "Ctrl+R, Ctrl+H".
            if shown is not None and any(key not in bound for key in shown.split(", ")):
                problems.add(where, f"{item['text']!r} shows {shown!r}, but {ident} is bound to {bound or 'no key'}")
            if shown is None and bound:
                problems.add(where, f"{item['text']!r} does not show its key {bound}")

    summary["no_commands"] = [item["text"] for item in walk(menu_items)
                              if item["kind"] == "popup"
                              and not any(child["kind"] != "separator" for child in item["items"])]
    summary["popups"] = sum(1 for item in walk(menu_items) if item["kind"] == "popup")
    summary["items"] = sum(1 for item in walk(menu_items) if item["kind"] == "item")
    summary["separators"] = sum(1 for item in walk(menu_items) if item["kind"] == "separator")
    summary["accelerators"] = len(accel_entries)
    return problems, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rc", type=Path, default=ROOT / "res" / "menu128.rc")
    parser.add_argument("--commands", type=Path, default=ROOT / "res" / "commands.h")
    parser.add_argument("--header", type=Path, action="append",
                        help="other id headers (default: res/resource.h and framework/fwids.h)")
    args = parser.parse_args()
    headers = args.header or [ROOT / "res" / "resource.h", ROOT / "framework" / "fwids.h"]

    problems, summary = check(args.rc, headers + [args.commands], args.commands)
    for problem in problems.items:
        print(f"check_menu: {problem}", file=sys.stderr)
    if problems.items:
        print(f"check_menu: {len(problems.items)} problem(s)", file=sys.stderr)
        return 1
    print(f"check_menu: OK: {summary['popups']} popups ({len(TOP_LEVEL)} on the bar), "
          f"{summary['items']} items, {summary['separators']} separators, "
          f"{summary['accelerators']} accelerators")
    for caption in summary["no_commands"]:
        print(f"check_menu: note: popup {caption!r} has no commands yet")
    return 0


if __name__ == "__main__":
    sys.exit(main())
