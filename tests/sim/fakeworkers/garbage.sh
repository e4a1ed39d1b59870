#!/bin/sh
# Answers with text that is no reply at all.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
cat > /dev/null
echo 'this is no reply'
