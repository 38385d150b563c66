#!/usr/bin/env bash
# The web site's folder, as build-web.sh makes it afresh: a folder that is new, empty, or holds
# nothing but an earlier site (the files web/site-files.txt names) is the script's own; anything
# else is refused before any work, so that a mistyped ZARIZUDA_WEB_DIR removes nothing of anyone's.
# Usage: web-site-folder.sh check SITE   refuses (status 2, one line) a folder that is not its own
#        web-site-folder.sh clear SITE   removes the earlier site's files, and those only
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
action="$1"
site="$2"
mapfile -t own <"$root/web/site-files.txt"

refuse() {
  echo "build-web.sh: $site $1; give a new or empty folder as ZARIZUDA_WEB_DIR, or one of an earlier site" >&2
  exit 2
}

isOwn() {
  local name
  for name in "${own[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

check() {
  [ -e "$site" ] || [ -L "$site" ] || return 0
  [ -L "$site" ] && refuse "is a link"
  [ -d "$site" ] || refuse "is not a folder"
  local entry name
  while IFS= read -r -d '' entry; do
    name="${entry##*/}"
    isOwn "$name" || refuse "holds $name, which is not of a site this script made"
    [ -f "$entry" ] && [ ! -L "$entry" ] || refuse "holds $name, which is not a plain file"
  done < <(find "$site" -mindepth 1 -maxdepth 1 -print0)
}

case "$action" in
  check) check ;;
  clear)
    check
    if [ -d "$site" ]; then
      for name in "${own[@]}"; do rm -f -- "${site:?}/$name"; done
    fi
    ;;
  *) echo "usage: web-site-folder.sh check|clear SITE" >&2; exit 2 ;;
esac
