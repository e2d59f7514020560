#!/bin/sh
# Fails when a given program or library needs, directly or through another library, a Qt GUI,
# widget or browser-engine library.
status=0
for file in "$@"; do
    if ! needs=$(ldd "$file"); then
        echo "cannot list the libraries of $file"
        status=1
        continue
    fi
    window=$(printf '%s\n' "$needs" | grep -E 'libQt6(Gui|Widgets|WebEngine[A-Za-z]*|OpenGL|Multimedia)\.so')
    if [ -n "$window" ]; then
        echo "$file needs:"
        printf '%s\n' "$window"
        status=1
    else
        echo "$file: no window libraries"
    fi
done
exit $status
