#!/bin/sh
# A simulation worker that never answers: it leaves its process id in its
# own folder, once complete, and sleeps, so that a test can stop the program
# while its workers run.
echo $$ > started.part && mv started.part started
exec sleep 30
