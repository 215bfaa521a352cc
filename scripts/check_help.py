#!/usr/bin/env python3
"""Checks a compiled help file: a CHM (ITSF) that holds every page its project lists and
every picture those pages show.
Usage: check_help.py kiv.chm path/to/kiv.hhp"""
import re
import sys
from pathlib import Path

chm = Path(sys.argv[1]).read_bytes()
hhp = Path(sys.argv[2])
project = hhp.read_text(encoding='utf-8').splitlines()
files = project[project.index('[FILES]') + 1:]
files = [f.strip() for f in files if f.strip()]
pages = [f for f in files if f.lower().endswith(('.html', '.htm'))]
problems = []
if chm[:4] != b'ITSF':
    problems.append('not a compiled help file')


def stored(name):
    # The CHM directory names every stored file by its path.
    return ('/' + name).encode('ascii') in chm


for name in files + ['toc.hhc']:
    if not stored(name):
        problems.append(f'{name} is missing')
pictures = set()
for page in pages:
    text = (hhp.parent / page).read_text(encoding='utf-8', errors='replace')
    for src in re.findall(r'<img\b[^>]*\bsrc\s*=\s*"([^"]+)"', text, re.IGNORECASE):
        pictures.add(src)
        # A picture missing from [FILES] would be left out of the help file.
        if src not in files:
            problems.append(f'{page} shows {src}, which the project does not list')
        elif not stored(src):
            problems.append(f'{page} shows {src}, which is missing')
        elif not (hhp.parent / src).is_file():
            problems.append(f'{page} shows {src}, which does not exist')
for p in problems:
    print(f'check_help: {p}')
print(f'check_help: {"OK" if not problems else "FAILED"}: {len(pages)} pages, '
      f'{len(pictures)} pictures')
sys.exit(1 if problems else 0)
