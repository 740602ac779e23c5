#!/usr/bin/env bash
# news.sh: the release history of NEWS as a Debian changelog or as the software centre's releases.
#
# Usage: news.sh changelog NEWS PACKAGE "MAINTAINER <ADDRESS>" [OUT.gz]
#          a Debian changelog, to standard output or compressed into OUT.gz
#        news.sh metainfo NEWS TEMPLATE [SCREENSHOTS_URL [OUT]]
#          the metainfo file, to standard output or OUT
# The metainfo template's line "<releases/>" becomes the releases of NEWS; its <screenshots>
# name their images under @SCREENSHOTS@, the address they are published at, and are left out
# when there is none.
# NEWS holds releases newest first, each a heading "Puzzle VERSION, YYYY-MM-DD", a blank
# line, then items that start with "- " and go on in lines indented by two spaces.
set -euo pipefail
mode=$1
news=$2

# Each release as "VERSION DATE", then its items one a line, then an empty line.
releases() {
  awk '
    /^[^ -].* [0-9][0-9.]*, [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/ {
      if (item != "") print item; item = ""
      if (n++) print ""
      sub(/,/, ""); print $(NF - 1), $NF; next }
    /^- / { if (item != "") print item; item = substr($0, 3); next }
    /^  / { sub(/^ +/, ""); item = item " " $0; next }
    END { if (item != "") print item; if (n) print "" }' "$news"
}

# Escapes text for XML.
xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }

case $mode in
changelog)
  package=$3
  maintainer=$4
  changelog() {
    releases | {
      while read -r version date; do
        printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$version"
        while IFS= read -r item && [ -n "$item" ]; do
          printf '%s\n' "$item" | fold -s -w 74 | sed -e '1s/^/  * /' -e '2,$s/^/    /' -e 's/ *$//'
        done
        printf '\n -- %s  %s\n\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$date 12:00")"
      done
    } | sed '$d'
  }
  # Compressed as Debian keeps it; -n: no time stamp, so rebuilding gives the same bytes.
  if [ -n "${5:-}" ]; then changelog | gzip -9 -n > "$5"; else changelog; fi
  ;;
metainfo)
  template=$3
  url=${4:-}
  [ -z "${5:-}" ] || exec > "$5"
  tmp=$(mktemp)
  trap 'rm -f "$tmp"' EXIT
  {
  echo '  <releases>'
  releases | {
    while read -r version date; do
      printf '    <release version="%s" date="%s">\n      <description>\n        <ul>\n' "$version" "$date"
      while IFS= read -r item && [ -n "$item" ]; do
        printf '          <li>%s</li>\n' "$(printf '%s' "$item" | xml)"
      done
      printf '        </ul>\n      </description>\n    </release>\n'
    done
  }
  echo '  </releases>'
  } > "$tmp"
  if [ -n "$url" ]; then
    sed -e "s|@SCREENSHOTS@|${url%/}|g" "$template"
  else
    sed -e '/^ *<screenshots>/,/^ *<\/screenshots>/d' "$template"
  fi | sed -e "/^ *<releases\/>\$/{r $tmp" -e 'd}'
  ;;
*)
  echo "usage: news.sh changelog|metainfo NEWS ..." >&2
  exit 2
  ;;
esac
