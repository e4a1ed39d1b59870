#!/bin/sh
# A simulation worker whose every run fails, as one that cannot simulate the
# design would: no reply, a message and a failing exit status.
echo "this worker fails every run" >&2
exit 1
