#!/bin/sh
# Dies by a signal before it answers.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
cat > /dev/null
kill -KILL $$
