#!/usr/bin/env bash
# Shows the last record of a demo's activity log: what the door made of the
# call, a failure included, after its console has left the screen.
set -euo pipefail
log=$1
[ -f "$log" ] || { echo "The door wrote no log ($log)."; exit 0; }
echo "The call has ended. What the door logged (in $log):"
tr -d '\r' <"$log" | iconv -f CP437 -t UTF-8 |
  awk '/^-+$/ { n = 0; next }
       { record[n++] = $0 }
       END { for (i = 0; i < n; i++) if (record[i] != "") print record[i] }'
echo "The wall is in $(dirname "$log")/DAUBRITE.DAT."
