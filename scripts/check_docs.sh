#!/usr/bin/env bash
# Fails when a Markdown page of ours names something that is not there. Over every Markdown
# file of the repository (tracked, or new and not ignored):
# - links: every relative [text](target), ![alt](target), [name]: target, src="" and href=""
#   resolves to a file or folder of the repository, from the page's own folder (from the top
#   when it starts with "/"); the #anchor is dropped; http(s):, mailto: and bare #anchors are
#   not checked.
# - paths: a word in `backticks` is taken for a repository path when it holds a "/" and its
#   first part is an entry at the top of the repository (platform/, tests/, .ci/, ...) or,
#   failing that, beside the page (gfx/ in Data/README.md), or when it is a *.md name; such a
#   path must exist. A word with "*" must match something. Not checked: words with a
#   placeholder (<version>, $HOME, {a,b}, ~, ...), backslashes (the game's own Data\ paths),
#   absolute paths, URLs, and what .gitignore names (build*/, dist/, Data/H.score, ...), which
#   the build or the game writes.
# - file lists: in a list item that begins with a folder in backticks ("- `sdl/` — ..."), and
#   in the items nested under it, a bare file name in backticks (`sdl_keys.*`, `files.cpp`: no
#   "/", a source, script, build or data file's ending, or ".*") is a file of that folder and
#   must be there (a ".*" must match); in a folder's own notes (a README.md below the top), an
#   item that begins with such a name lists files of that folder, which must be in it or below
#   it, or at the top of the repository.
# - commands: every "bash <path>" and "node <path>" whose path starts with scripts/, tests/,
#   bench/, fuzz/, tools/, cmake/ or packaging/, anywhere in the text, code blocks included,
#   names a file that exists.
# Each fault is printed as file:line: what.
#
#   bash scripts/check_docs.sh
set -euo pipefail
shopt -s globstar  # ** in a file list's search below its folder
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

pages=()
while IFS= read -r page; do
    [ -f "$page" ] && pages+=("$page")
done < <(git ls-files -co --exclude-standard -- '*.md' | sort -u)
[ ${#pages[@]} -gt 0 ] || { echo "docs: no Markdown files" >&2; exit 1; }

declare -A top
while IFS= read -r entry; do
    top[$entry]=1
done < <(git ls-files -co --exclude-standard | cut -d/ -f1 | sort -u)

# Candidates, one a line: kind, page, line, text (tab-separated). The awk part reads the
# Markdown: fenced code blocks, code spans (also across the lines of a paragraph), links.
candidates=$(awk '
function emit(kind, text, line) { printf "%s\t%s\t%d\t%s\n", kind, FILENAME, line, text }

# "bash <path>" and "node <path>" anywhere in text.
function commands(text, line,    rest, hit) {
    rest = text
    while (match(rest, /(^|[^A-Za-z0-9_.\/-])(bash|node)[ \t]+/)) {
        rest = substr(rest, RSTART + RLENGTH)
        if (!match(rest, /^(scripts|tests|bench|fuzz|tools|cmake|packaging)\/[^ \t`"'"'"'()|;,&]*/))
            continue
        hit = substr(rest, 1, RLENGTH)
        rest = substr(rest, RLENGTH + 1)
        sub(/[.:]+$/, "", hit)
        if (hit ~ /[<>{}$~?]|\.\.\.|…/) continue
        emit("cmd", hit, line)
    }
}

# The words of a code span that may be repository paths.
function paths(span, line,    n, words, i, w) {
    n = split(span, words, /[ \t]+/)
    for (i = 1; i <= n; i++) {
        w = words[i]
        if (i > 1 && (words[i - 1] == "bash" || words[i - 1] == "node")) continue
        sub(/^[("'"'"']+/, "", w)
        sub(/[)"'"'"',;:.]+$/, "", w)
        sub(/:[0-9]+(:[0-9]+)?$/, "", w)
        sub(/^\.\//, "", w)
        if (w == "" || w ~ /[][<>{}$~|=@%\\]|\.\.\.|…|:\/\// || w ~ /^(\/|\.\.\/|-)/) continue
        if (w ~ /\// || w ~ /^[A-Za-z0-9_.-]+\.md$/) emit("path", w, line)
        else if (depth > 0 && listMode[depth] != "" && barefile(w))
            emit("file", listMode[depth] "|" listBase[depth] "|" w, line)
    }
}

# A bare file name as a file list gives it: sdl_keys.*, files.cpp, sw.js.in.
function barefile(w) {
    return w ~ /^[A-Za-z0-9_][A-Za-z0-9_.+-]*\.(\*|c|cc|cpp|h|hpp|js|json|css|html|sh|cmake|py|in|txt|png|svg|ogg|webmanifest|patch|rc|nsi|desktop|xml|yml|yaml)$/
}

# The list items around a line: for each open item its indent and where its bare file names
# are: in a folder (listMode "folder", listBase that folder as written, with the folders of
# the items it is nested in before it), in the folder of the page ("page"), or nowhere ("").
function items(text,    ind, rest, first, mode, base) {
    if (text ~ /^#/) { depth = 0; return }
    if (!match(text, /^ *([-*+]|[0-9]+[.)])[ \t]+/)) {
        if (text ~ /^[^ \t]/) depth = 0  # text at the margin ends the list
        return
    }
    rest = substr(text, RLENGTH + 1)
    match(text, /^ */)
    ind = RLENGTH
    while (depth > 0 && listIndent[depth] >= ind) depth--
    mode = depth > 0 ? listMode[depth] : ""
    base = depth > 0 ? listBase[depth] : ""
    if (match(rest, /^`[^` ]+`/)) {
        first = substr(rest, 2, RLENGTH - 2)
        if (first ~ /^[A-Za-z0-9_.-][A-Za-z0-9_.\/-]*\/$/) {
            base = (mode == "folder" ? base : "") first
            mode = "folder"
        } else if (barefile(first) && FILENAME ~ /\/README\.md$/ && mode == "") {
            mode = "page"
        }
    }
    depth++
    listIndent[depth] = ind; listMode[depth] = mode; listBase[depth] = base
}

# Links in text outside code.
function links(text, line,    rest, hit) {
    rest = text
    while (match(rest, /\]\([^)]*\)/)) {
        hit = substr(rest, RSTART + 2, RLENGTH - 3)
        rest = substr(rest, RSTART + RLENGTH)
        target(hit, line)
    }
    rest = text
    while (match(rest, /(src|href)="[^"]*"/)) {
        hit = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
        sub(/^[a-z]+="/, "", hit)
        sub(/"$/, "", hit)
        target(hit, line)
    }
}
function target(t, line) {
    sub(/^[ \t]*</, "", t)
    sub(/>?([ \t]+("[^"]*"|'"'"'[^'"'"']*'"'"'))?[ \t]*$/, "", t)
    if (t == "" || t ~ /^#/ || t ~ /^[A-Za-z][A-Za-z0-9+.-]*:/) return
    emit("link", t, line)
}

function plain(text, line) { links(text, line); commands(text, line) }

# Text outside fenced blocks: code spans apart from the rest. An opening run of backticks
# with no closing run of the same length on its line may close on a later line of the
# paragraph (carry).
function scan(text, line,    at, n, rest) {
    if (carry != "") {
        if (findclose(text, carryTicks)) {
            span = carry " " substr(text, 1, closeAt - 1)
            paths(span, carryLine); commands(span, carryLine)
            text = substr(text, closeAt + carryTicks)
            carry = ""
        } else {
            carry = carry " " text
            return
        }
    }
    while (match(text, /`+/)) {
        at = RSTART; n = RLENGTH  # before plain(), whose own matches move them
        plain(substr(text, 1, at - 1), line)
        rest = substr(text, at + n)
        if (findclose(rest, n)) {
            span = substr(rest, 1, closeAt - 1)
            paths(span, line); commands(span, line)
            text = substr(rest, closeAt + n)
        } else {
            carry = rest; carryTicks = n; carryLine = line
            if (carry == "") carry = " "
            return
        }
    }
    plain(text, line)
}
# Sets closeAt to where a run of exactly n backticks starts in s; 0 when there is none.
function findclose(s, n,    at, off) {
    off = 0
    while (match(s, /`+/)) {
        if (RLENGTH == n) { closeAt = off + RSTART; return 1 }
        off += RSTART + RLENGTH - 1
        s = substr(s, RSTART + RLENGTH)
    }
    closeAt = 0
    return 0
}
# A carried opening that never closed was a literal backtick: the text is plain after all.
function endparagraph() {
    if (carry != "") plain(carry, carryLine)
    carry = ""
}

FNR == 1 { endparagraph(); fence = ""; depth = 0 }
{
    sub(/\r$/, "")
    if (fence != "") {
        if ($0 ~ ("^ ? ? ?" fence)) { fence = ""; next }
        commands($0, FNR)
        next
    }
    if (match($0, /^ ? ? ?(```+|~~~+)/)) {
        endparagraph()
        fence = substr($0, RSTART, RLENGTH)
        sub(/^ +/, "", fence)
        fence = substr(fence, 1, 3)
        next
    }
    if ($0 ~ /^[ \t]*$/) { endparagraph(); next }
    items($0)
    if (match($0, /^ ? ? ?\[[^]]+\]:[ \t]*[^ \t]+/)) {
        ref = substr($0, RSTART, RLENGTH)
        sub(/^[^]]*\]:[ \t]*/, "", ref)
        target(ref, FNR)
        next
    }
    scan($0, FNR)
}
END { endparagraph() }
' "${pages[@]}")

# Sets normalised to a relative path with its "." and ".." parts worked out ("../..." when it
# leaves the top).
normal() {
    local part pieces parts=() IFS=/
    read -ra pieces <<<"$1"
    for part in "${pieces[@]}"; do
        case $part in
            "" | .) ;;
            ..)
                if [ ${#parts[@]} -gt 0 ] && [ "${parts[-1]}" != .. ]; then
                    unset 'parts[-1]'
                else
                    parts+=(..)
                fi
                ;;
            *) parts+=("$part") ;;
        esac
    done
    normalised=${parts[*]}
    [ -n "$normalised" ] || normalised=.
}

# The paths to ask git about (relative to the top), and what each candidate resolves to.
kinds=() files=() lines=() texts=() rels=()
asked=()
while IFS=$'\t' read -r kind page line text; do
    [ -n "$kind" ] || continue
    case $page in */*) dir=${page%/*} ;; *) dir="" ;; esac
    rel=""
    case $kind in
        link)
            t=${text%%#*}
            t=${t%%\?*}
            [ -n "$t" ] || continue
            if [ "${t:0:1}" = / ]; then rel=${t#/}; else rel=${dir:+$dir/}$t; fi
            normal "$rel"
            rel=$normalised
            ;;
        path)
            first=${text%%/*}
            if [ "$first" = "$text" ]; then  # a *.md name: at the top or beside the page
                if [ -e "$text" ]; then rel=$text; else rel=${dir:+$dir/}$text; fi
            elif [ -n "${top[$first]:-}" ]; then
                rel=$text
            elif [ -n "$dir" ] && [ -e "$dir/$first" ]; then
                rel=$dir/$text
            else
                continue  # not a repository path: build output, a machine's path, ...
            fi
            ;;
        cmd) rel=$text ;;
        file)
            IFS='|' read -r mode base name <<<"$text"
            if [ "$mode" = folder ]; then
                base=${base%/}
                if [ -n "$dir" ] && [ -d "$dir/$base" ]; then
                    rel=$dir/$base/$name
                elif [ -d "$base" ]; then
                    rel=$base/$name
                else
                    continue  # no such folder: the paths' rule says so where it is named
                fi
            else
                rel="${dir:-.}/**/$name"  # this folder or below it, else the top
            fi
            ;;
    esac
    kinds+=("$kind") files+=("$page") lines+=("$line") texts+=("$text") rels+=("$rel")
    case $rel in .. | ../*) ;; *) asked+=("$rel") ;; esac
done <<<"$candidates"

declare -A ignored
if [ ${#asked[@]} -gt 0 ]; then
    while IFS= read -r path; do ignored[$path]=1; done < <(
        printf '%s\n' "${asked[@]}" | sort -u | git check-ignore --no-index --stdin || true)
fi

faults=0
fault() {  # fault <index> <what>
    echo "${files[$1]}:${lines[$1]}: $2"
    faults=$((faults + 1))
}
for i in "${!kinds[@]}"; do
    rel=${rels[$i]} text=${texts[$i]}
    case ${kinds[$i]} in
        link)
            if [ "$rel" = .. ] || [ "${rel#../}" != "$rel" ]; then
                fault "$i" "link outside the repository: $text"
            elif [ -n "${ignored[$rel]:-}" ]; then
                fault "$i" "link to a build output, not in the repository: $text"
            elif [ ! -e "$rel" ]; then
                fault "$i" "broken link: $text (no $rel)"
            fi
            ;;
        path)
            case $text in
                *'*'* | *'?'*)
                    compgen -G "$rel" >/dev/null || fault "$i" "matches nothing: $text" ;;
                *)
                    [ -n "${ignored[$rel]:-}" ] || [ -e "$rel" ] ||
                        fault "$i" "no such path: $text" ;;
            esac
            ;;
        file)
            name=${text##*|}
            if [ "${text%%|*}" = folder ]; then
                compgen -G "$rel" >/dev/null || [ -n "${ignored[$rel]:-}" ] ||
                    fault "$i" "not in ${rel%/*}/, which its list names: $name"
            else
                compgen -G "$rel" >/dev/null || compgen -G "$name" >/dev/null ||
                    fault "$i" "not in ${files[$i]%/*}/ nor at the top, which its list names: $name"
            fi
            ;;
        cmd)
            case $text in
                *'*'*) compgen -G "$rel" >/dev/null || fault "$i" "no such script: $text" ;;
                *) [ -f "$rel" ] || fault "$i" "no such script: $text" ;;
            esac
            ;;
    esac
done

if [ $faults -gt 0 ]; then
    [ $faults -eq 1 ] && what="1 fault" || what="$faults faults"
    echo "docs: $what in ${#pages[@]} Markdown files" >&2
    exit 1
fi
echo "docs: clean (${#pages[@]} Markdown files, ${#kinds[@]} links, paths and commands)"
