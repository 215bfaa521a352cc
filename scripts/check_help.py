#!/usr/bin/env python3
"""Checks a compiled help file: a CHM (ITSF) that holds every page its project lists.
Usage: check_help.py kiv.chm path/to/kiv.hhp"""
import sys
from pathlib import Path

chm = Path(sys.argv[1]).read_bytes()
project = Path(sys.argv[2]).read_text(encoding='utf-8').splitlines()
pages = project[project.index('[FILES]') + 1:]
pages = [p.strip() for p in pages if p.strip()]
problems = []
if chm[:4] != b'ITSF':
    problems.append('not a compiled help file')
for page in pages + ['toc.hhc']:
    # The CHM directory names every stored file by its path.
    if ('/' + page).encode('ascii') not in chm:
        problems.append(f'{page} is missing')
for p in problems:
    print(f'check_help: {p}')
print(f'check_help: {"OK" if not problems else "FAILED"}: {len(pages)} pages')
sys.exit(1 if problems else 0)
