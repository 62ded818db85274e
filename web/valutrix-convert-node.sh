#!/bin/sh
# valutrix-convert's command line for the Node converter of lines: the number
# conventions of the locale that LC_ALL names, as the batch converter reads them.
here=$(/usr/bin/dirname "$0")
value() { /usr/bin/locale -k "$1" | /usr/bin/sed -e 's/^[^=]*=//' -e 's/^"//' -e 's/"$//'; }
decimal_point=$(value decimal_point)
thousands_sep=$(value thousands_sep)
grouping=$(value grouping)
groups=0
case "$grouping" in 3|"3;3") groups=1 ;; esac
[ "$thousands_sep" = "$decimal_point" ] && thousands_sep=
exec /usr/bin/node "$here/valutrix-convert-lines.js" "$1" "$decimal_point" "$thousands_sep" "$groups"
