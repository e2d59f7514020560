#!/bin/sh
# The assistant's setup program as the stand-in service serves it: signed by the build, fetched
# and started by an outdated assistant. It installs nothing; it records in the program folder
# that it ran, so a run or a test can see the self-update's road to its end.
echo "pilo_setup ran $(date '+%Y-%m-%d %H:%M:%S')" >> setup-trace
exit 0
