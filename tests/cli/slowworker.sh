#!/bin/sh
# A simulation worker that never answers: it leaves its process id in its
# own folder and sleeps, so that a test can stop the program while its
# workers run. Builtins only before the exec: a child of its own would
# outlive a killed worker. The id goes out in one write; a reader that finds
# the file still empty looks again.
echo $$ > started
exec sleep 30
