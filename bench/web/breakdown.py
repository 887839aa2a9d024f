#!/usr/bin/env python3
"""Where a first visit's bytes go: the site's files, and inside tavrimo.wasm each library's and
each part of the game's share of the code and of the data. Figures only, printed as Markdown
and written beside the site (bench-web-breakdown.md).

The program is linked once more, as the build links it, into a folder of its own with
--profiling-funcs (the same code, with a name section naming each function), and the linker's
own command is run a second time with --Map for its link map, which names the object every
function and every piece of data came from (an archive's member, one of the game's objects,
Emscripten's C and C++ libraries, or the linker itself). Each function body of the profiling
build is counted for the object its name comes from. Data: the data section's bytes at each
address are counted for the object the map puts there; the strings the linker merged into one
block are counted, string by string, for an object that holds the same string (rough: a
string several objects hold goes to the first seen). The gzip column of a group is its bytes
gzipped alone (level 9), so the groups' figures add up to more than the whole file's.

    python3 bench/web/breakdown.py [build folder]     # build-web unless given
"""
import bisect
import gzip
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build-web')
SITE = os.path.join(BUILD, 'site')
LIBRARIES = {  # archive name -> library
    'libSDL2.a': 'SDL2', 'libfreetype.a': 'FreeType', 'libvorbis.a': 'libvorbis',
    'libvorbisfile.a': 'libvorbis', 'libogg.a': 'libogg', 'libpng16.a': 'libpng',
    'libz.a': 'zlib', 'libc-optz.a': 'libc', 'libc.a': 'libc', 'libemmalloc.a': 'libc (emmalloc)',
    'libc++-noexcept.a': 'libc++', 'libc++.a': 'libc++', 'libc++abi-noexcept.a': 'libc++abi',
    'libc++abi.a': 'libc++abi', 'libcompiler_rt.a': 'compiler-rt', 'libGL.a': "Emscripten's GL",
    'libhtml5.a': "Emscripten's html5", 'libstubs.a': 'libc', 'libnoexit.a': 'libc',
    'libsockets.a': 'libc', 'libal.a': "Emscripten's OpenAL",
}
GAME_ARCHIVES = ('libtav_game.a', 'libtav_sdl.a', 'libtav_platform_core.a')
# Mangled names of functions in the std namespace: libc++'s templates and inline functions,
# compiled into the object that used them.
STD = re.compile(r'^_Z(?:Z?N[KVrO]*St|St|Z?NSt)')


def gz(data):
    return len(gzip.compress(data, 9, mtime=0))


def leb(buf, pos, signed=False):
    """A LEB128 number at pos, and the position after it."""
    result = shift = 0
    while True:
        byte = buf[pos]
        pos += 1
        result |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            if signed and byte & 0x40:
                result -= 1 << shift
            return result, pos


def read_wasm(path):
    """Sections (id or custom name -> size), function bodies (index -> bytes), the names of
    functions, the data segments ([offset, bytes]), the number of imported functions."""
    buf = open(path, 'rb').read()
    assert buf[:4] == b'\0asm', path
    pos, sections, bodies, names, segments, imported = 8, {}, {}, {}, [], 0
    while pos < len(buf):
        sid = buf[pos]
        size, start = leb(buf, pos + 1)
        end = start + size
        p = start
        if sid == 0:
            n, p = leb(buf, p)
            name = buf[p:p + n].decode()
            p += n
            sections[name] = sections.get(name, 0) + end - pos
            if name == 'name':
                while p < end:
                    kind = buf[p]
                    length, p = leb(buf, p + 1)
                    if kind == 1:
                        q = p
                        count, q = leb(buf, q)
                        for _ in range(count):
                            index, q = leb(buf, q)
                            n, q = leb(buf, q)
                            names[index] = buf[q:q + n].decode('utf-8', 'replace')
                            q += n
                    p += length
        else:
            sections[sid] = end - pos
        if sid == 2:  # imports: count the functions, whose indices come first
            count, p = leb(buf, p)
            for _ in range(count):
                for _ in range(2):
                    n, p = leb(buf, p)
                    p += n
                kind = buf[p]
                p += 1
                if kind == 0:
                    _, p = leb(buf, p)
                    imported += 1
                elif kind == 1:
                    p += 1
                    flags, p = leb(buf, p + 0)
                    _, p = leb(buf, p)
                    if flags & 1:
                        _, p = leb(buf, p)
                elif kind == 2:
                    flags, p = leb(buf, p)
                    _, p = leb(buf, p)
                    if flags & 1:
                        _, p = leb(buf, p)
                elif kind == 3:
                    p += 2
        elif sid == 10:
            count, p = leb(buf, p)
            for i in range(count):
                size_, q = leb(buf, p)
                bodies[imported + i] = buf[p:q + size_]  # its size field included
                p = q + size_
        elif sid == 11:
            count, p = leb(buf, p)
            for _ in range(count):
                flags, p = leb(buf, p)
                offset = None
                if flags in (0, 2):
                    if flags == 2:
                        _, p = leb(buf, p)
                    assert buf[p] == 0x41, 'a data offset other than i32.const'
                    offset, p = leb(buf, p + 1, signed=True)
                    assert buf[p] == 0x0b
                    p += 1
                n, p = leb(buf, p)
                segments.append([offset, buf[p:p + n]])
                p += n
        pos = end
    return sections, bodies, names, segments, imported


def relink(tmp):
    """The program linked again into tmp with --profiling-funcs, and the linker's map."""
    commands = subprocess.run(['ninja', '-C', BUILD, '-t', 'commands', 'tavrimo'], check=True,
                              capture_output=True, text=True).stdout.strip().splitlines()
    link = commands[-1]
    link = re.sub(r'^: && ', '', link)
    link = re.sub(r' && (cd .*|:)$', '', link)  # the steps after the link, or ninja's no-op
    out = os.path.join(tmp, 'tavrimo.js')
    link, n = re.subn(r' -o site/tavrimo\.js ', f' -o {out} ', link)
    assert n == 1, 'the link line does not write site/tavrimo.js'
    run = subprocess.run(link + ' --profiling-funcs -v', shell=True, cwd=BUILD,
                         capture_output=True, text=True)
    if run.returncode:
        sys.exit(run.stderr)
    ld = next(l for l in run.stderr.splitlines() if re.match(r'^\s*"?\S*wasm-ld', l))
    ld, n = re.subn(r' -o (\S+) ', f' -o {tmp}/linked.wasm --Map={tmp}/map.txt ', ld, count=1)
    assert n == 1
    subprocess.run(ld, shell=True, cwd=BUILD, check=True, capture_output=True)
    return os.path.join(tmp, 'tavrimo.wasm'), os.path.join(tmp, 'map.txt')


def read_map(path):
    """Functions: name -> [input, ...] in link order (an input: the object it came from and its
    mangled name); data: [address, size, input], each piece of data the map places."""
    functions, data = defaultdict(list), []
    section = None
    current = None
    line_re = re.compile(r'^\s*(\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)( +)(.*)$')
    for line in open(path, encoding='utf-8', errors='replace'):
        m = line_re.match(line.rstrip('\n'))
        if not m:
            continue
        addr, _, size, gap, text = m.groups()
        if len(gap) == 1:  # an output section, or (with an address) a data segment of it
            if addr == '-':
                section = text
            continue
        if len(gap) <= 9:  # an input: "file:(symbol)"
            where, _, symbol = text.rpartition(':(')
            current = (where, symbol[:-1])
            if section == 'DATA' and addr != '-':
                data.append([int(addr, 16), int(size, 16), where])
        elif section == 'CODE' and current:
            functions[text].append(current)
    return functions, data


def members(archive):
    """An archive's members: name -> [bytes, ...] (GNU ar format, as llvm-ar writes it)."""
    buf = open(archive, 'rb').read()
    assert buf[:8] == b'!<arch>\n', archive
    pos, longnames, found = 8, b'', defaultdict(list)
    while pos + 60 <= len(buf):
        header = buf[pos:pos + 60]
        name = header[:16].decode().rstrip()
        size = int(header[48:58].decode().strip())
        body = buf[pos + 60:pos + 60 + size]
        if name == '//':
            longnames = body
        elif name.startswith('/') and name[1:].isdigit():
            start = int(name[1:])
            found[longnames[start:longnames.index(b'/\n', start)].decode()].append(body)
        elif name not in ('/', '/SYM64/'):
            found[name.rstrip('/')].append(body)
        pos += 60 + size + (size & 1)
    return found


def game_sources():
    """(the game's archive, its member's name) -> the member's source path."""
    sources = {}
    for root, _, files in os.walk(os.path.join(BUILD, 'CMakeFiles')):
        for f in files:
            if f.endswith('.o'):
                rel = os.path.relpath(os.path.join(root, f), os.path.join(BUILD, 'CMakeFiles'))
                target, source = rel.split('/', 1)
                sources['lib' + target[:-len('.dir')] + '.a', f] = source[:-2]
    return sources


def group_of(where, symbol, sources):
    """(library, part) of an input of the map: the part is the game's folder, or the object."""
    if where == '<internal>':
        return 'runtime (made by the linker)', ''
    m = re.match(r'^(.*?)\(([^()]*)\)$', where)
    archive, member = (m.group(1), m.group(2)) if m else (where, '')
    base = os.path.basename(archive)
    if base in GAME_ARCHIVES or where.startswith('CMakeFiles/'):
        source = sources.get((base, member), member) if member else where.split('/', 2)[2][:-2]
        if STD.match(symbol):
            return 'the game', "std:: templates compiled into the game's objects"
        folder = os.path.dirname(source)
        return 'the game', folder + '/' if folder else source
    return LIBRARIES.get(base, 'runtime (' + base + ')'), member


def main():
    lines = []

    def out(line=''):
        print(line)
        lines.append(line)

    out('Site files (' + SITE + '):')
    out()
    out('| file | raw bytes | gzip -9 bytes |')
    out('|---|---:|---:|')
    all_raw = all_gz = 0
    for root, _, files in sorted(os.walk(SITE)):
        for f in sorted(files):
            data = open(os.path.join(root, f), 'rb').read()
            all_raw += len(data)
            all_gz += gz(data)
            out(f'| {os.path.relpath(os.path.join(root, f), SITE)} | {len(data)} | {gz(data)} |')
    out(f'| all | {all_raw} | {all_gz} |')

    shipped = read_wasm(os.path.join(SITE, 'tavrimo.wasm'))[0]
    with tempfile.TemporaryDirectory(prefix='tav-breakdown-') as tmp:
        wasm, map_path = relink(tmp)
        sections, bodies, names, segments, imported = read_wasm(wasm)
        functions, data_map = read_map(map_path)
        profiled_size = os.path.getsize(wasm)
        inputs = {where for lst in functions.values() for where, _ in lst}
        inputs |= {where for _, _, where in data_map}
    sources = game_sources()
    section_names = {1: 'type', 2: 'import', 3: 'function', 4: 'table', 5: 'memory', 6: 'global',
                     7: 'export', 8: 'start', 9: 'element', 10: 'code', 11: 'data', 12: 'data count'}
    out()
    out('tavrimo.wasm by section, bytes as shipped (the profiling build beside it: the same but '
        'for its name section):')
    out()
    out('| section | shipped | profiling build |')
    out('|---|---:|---:|')
    for key in sorted(set(shipped) | set(sections), key=lambda k: (isinstance(k, str), str(k))):
        label = section_names.get(key, f'custom "{key}"')
        out(f'| {label} | {shipped.get(key, 0)} | {sections.get(key, 0)} |')
    out(f'| whole file | {os.path.getsize(os.path.join(SITE, "tavrimo.wasm"))} | {profiled_size} |')

    # Code: each function body for its name's object; a name the map has several times (the
    # same static function's name in several objects) takes them in link order.
    code = defaultdict(list)  # (library, part) -> [body bytes]
    taken = defaultdict(int)
    unknown = []
    for index in sorted(bodies):
        name = names.get(index, '')
        key = name
        for prefix in ('byn$mgfn-shared$', 'legalstub$', 'legalfunc$'):
            if key.startswith(prefix):
                key = key[len(prefix):]
        candidates = functions.get(key)
        if candidates:
            where, symbol = candidates[min(taken[key], len(candidates) - 1)]
            taken[key] += 1
            group = group_of(where, symbol, sources)
        else:
            group = ('runtime (made after the link)', '')
            unknown.append((len(bodies[index]), name))
        code[group].append(bodies[index])

    # Data: the bytes at each address for the object the map places there; the merged strings
    # string by string.
    placed = sorted(data_map)
    placed_at = [p[0] for p in placed]
    strings = {}
    # Every linked object's bytes end to end (each one's start, its group), for what the
    # strings above miss.
    blobs, starts, start_groups = [], [], []
    wanted = defaultdict(set)
    for where in inputs:
        m = re.match(r'^(.*?)\(([^()]*)\)$', where)
        if m:
            wanted[m.group(1)].add(m.group(2))
        elif where != '<internal>':
            wanted[where].add(None)
    for archive, names_ in sorted(wanted.items()):
        path = archive if os.path.isabs(archive) else os.path.join(BUILD, archive)
        if None in names_:
            objects = [(archive, open(path, 'rb').read())]
        else:
            found = members(path)
            objects = [(f'{archive}({n})', b) for n in sorted(names_) for b in found.get(n, [])]
        for where, blob in objects:
            group = group_of(where, '', sources)
            for s in re.findall(rb'[\t\n\r\x20-\x7e]+(?=\0)', blob):
                strings.setdefault(s, group)
            starts.append(starts[-1] + len(blobs[-1]) if blobs else 0)
            start_groups.append(group)
            blobs.append(blob)
    everything = b''.join(blobs)

    def string_group(s):
        if s in strings:
            return strings[s]
        at = everything.find(s + b'\0') if s else -1
        if at < 0:
            return ('strings no object was found for', '')
        return start_groups[bisect.bisect_right(starts, at) - 1]
    data = defaultdict(list)
    for offset, blob in segments:
        if offset is None:
            data[('passive segments', '')].append(blob)
            continue
        i = 0
        while i < len(blob):
            at = offset + i
            # The last placed piece starting at or before this address.
            lo = bisect.bisect_right(placed_at, at)
            piece = placed[lo - 1] if lo else None
            if piece and at < piece[0] + piece[1]:
                end = min(piece[0] + piece[1], offset + len(blob))
                chunk = blob[i:end - offset]
                if piece[2] == '<internal>':  # merged strings
                    for s in re.findall(rb'[^\0]*\0', chunk):
                        data[string_group(s[:-1])].append(s)
                else:
                    data[group_of(piece[2], '', sources)].append(chunk)
            else:
                nxt = placed[lo][0] if lo < len(placed) else offset + len(blob)
                end = min(max(nxt, at + 1), offset + len(blob))
                data[('between placed data', '')].append(blob[i:end - offset])
            i = end - offset

    def totals(groups):
        return {g: (sum(map(len, b)), gz(b''.join(b)), len(b)) for g, b in groups.items()}

    code_t, data_t = totals(code), totals(data)
    libraries = defaultdict(lambda: [0, 0, 0, 0, 0, [], []])
    for (lib, _), (n, z, count) in code_t.items():
        libraries[lib][0] += n
        libraries[lib][2] += count
        libraries[lib][5].append((lib, _))
    for (lib, _), (n, z, count) in data_t.items():
        libraries[lib][3] += n
        libraries[lib][6].append((lib, _))
    out()
    out(f'Inside tavrimo.wasm: function bodies ({sum(v[0] for v in code_t.values())} bytes, '
        f'{len(bodies)} functions) and the data section\'s segments '
        f'({sum(v[0] for v in data_t.values())} bytes) by library; gzip: each group alone, -9:')
    out()
    out('| library | code bytes | code gzip | functions | data bytes | data gzip |')
    out('|---|---:|---:|---:|---:|---:|')
    for lib, v in sorted(libraries.items(), key=lambda kv: -(kv[1][0] + kv[1][3])):
        code_gz = gz(b''.join(b for g in v[5] for b in code[g])) if v[5] else 0
        data_gz = gz(b''.join(b for g in v[6] for b in data[g])) if v[6] else 0
        out(f'| {lib} | {v[0]} | {code_gz} | {v[2]} | {v[3]} | {data_gz} |')

    out()
    out("The game's share by folder (a function of libc++'s templates or inline functions "
        "compiled into the game's objects counted apart):")
    out()
    out('| part | code bytes | code gzip | functions | data bytes |')
    out('|---|---:|---:|---:|---:|')
    parts = sorted({g for g in list(code) + list(data) if g[0] == 'the game'},
                   key=lambda g: -code_t.get(g, (0,))[0])
    for g in parts:
        n, z, count = code_t.get(g, (0, 0, 0))
        out(f'| {g[1]} | {n} | {z} | {count} | {data_t.get(g, (0,))[0]} |')

    out()
    out("The libraries' largest objects, by code bytes:")
    out()
    out('| object | library | code bytes | data bytes |')
    out('|---|---|---:|---:|')
    others = [g for g in code_t if g[0] != 'the game' and g[1]]
    for g in sorted(others, key=lambda g: -code_t[g][0])[:25]:
        out(f'| {g[1]} | {g[0]} | {code_t[g][0]} | {data_t.get(g, (0,))[0]} |')
    if unknown:
        unknown.sort(reverse=True)
        out()
        out(f'{len(unknown)} functions ({sum(n for n, _ in unknown)} bytes) the link map does not '
            'name, counted as "made after the link"; the largest: ' +
            ', '.join(f'{name or "(no name)"} {n}' for n, name in unknown[:8]))
    with open(os.path.join(BUILD, 'bench-web-breakdown.md'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
