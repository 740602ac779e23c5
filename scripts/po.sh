#!/usr/bin/env bash
# po.sh: remakes the translation template from the sources, brings every catalog up to it and lists what is left to translate.
#
# Usage: scripts/po.sh          template and catalogs brought up to the sources (po/)
#        scripts/po.sh --check  changes nothing; fails when a catalog is not whole or not sound,
#                               or po/puzzle.pot or the software-centre file lags behind
# The template is made from every source file under src/ and from the desktop entry, so a
# text added anywhere is found. Catalogs of the languages in po/LINGUAS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
po=$top/po

# The template of every text the game shows, written to $1.
template() {
  local sources
  sources=$(cd "$top" && { find src -name '*.cpp' -o -name '*.h'; ls packaging/*.desktop; } | LC_ALL=C sort)
  # shellcheck disable=SC2086
  (cd "$top" && xgettext --from-code=UTF-8 --add-location=file --package-name=puzzle \
     --msgid-bugs-address="the Puzzle team" --copyright-holder="the Puzzle team" --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2 \
     --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3 \
     -o "$1" $sources)
}

languages() {
  sed 's/#.*//' "$po/LINGUAS" | tr -s ' \t' '\n\n' | sed '/^$/d'
}

# Entries of catalog $1 that are untranslated or fuzzy, one paragraph each, without the header.
left() {
  { msgattrib --no-obsolete --untranslated "$1"; echo; msgattrib --no-obsolete --only-fuzzy "$1"; } |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } !/msgid ""\nmsgstr ""/'
}

if [ "${1:-}" != --check ]; then
  "$top/scripts/deps.sh"
  template "$po/puzzle.pot"
  status=0
  for lang in $(languages); do
    if [ -e "$po/$lang.po" ]; then
      msgmerge --quiet --update --backup=none --previous "$po/$lang.po" "$po/puzzle.pot"
    else
      msginit --no-translator --locale="$lang.UTF-8" -i "$po/puzzle.pot" -o "$po/$lang.po"
    fi
    todo=$(left "$po/$lang.po" | grep -c '^msgid ' || true)
    if [ "$todo" -gt 0 ]; then
      echo "== $lang: $todo to translate or review (po/$lang.po)"
      left "$po/$lang.po"
      status=1
    else
      echo "== $lang: complete"
    fi
  done
  exit $status
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
template "$tmp/puzzle.pot"
fail=0
say() { echo "FAIL: $*"; fail=1; }
for lang in $(languages); do
  catalog=$po/$lang.po
  [ -e "$catalog" ] || { say "$lang: no $catalog"; continue; }
  # Formats (numbers, their order), header, and one access key wherever the English has one.
  msgfmt --check --check-accelerators='&' -o /dev/null "$catalog" || say "$lang: msgfmt --check"
  # Every text of the sources as they stand, translated and not fuzzy.
  msgcmp "$catalog" "$tmp/puzzle.pot" || say "$lang: texts of the sources untranslated or fuzzy"
  [ -z "$(left "$catalog")" ] || say "$lang: untranslated or fuzzy entries"
done
msgcmp --use-untranslated "$po/puzzle.pot" "$tmp/puzzle.pot" &&
  msgcmp --use-untranslated "$tmp/puzzle.pot" "$po/puzzle.pot" ||
  say "po/puzzle.pot differs from the sources: run scripts/po.sh"
# The software centre lists the languages the game speaks.
listed=$(sed -n 's|.*<lang[ >].*>\(.*\)</lang>.*|\1|p' "$top"/packaging/*.metainfo.xml | LC_ALL=C sort | tr '\n' ' ')
wanted=$(languages | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || say "metainfo <languages> ($listed) is not po/LINGUAS ($wanted)"
[ $fail = 0 ] && echo "ok: catalogs of $(languages | tr '\n' ' ')"
exit $fail
