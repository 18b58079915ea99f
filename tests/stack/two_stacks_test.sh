#!/usr/bin/env bash
# Two local stacks side by side, each in a network namespace of its own (their
# ports are fixed): starting the second must leave the first's tunnel login
# working, and each stop must remove the tunnel user its start created.
# Exits 77 (skipped) where this process may not make network namespaces.
set -euo pipefail

ROOT=$1
STACK_TOOL=$ROOT/tools/stack

if ! unshare -n true 2>/dev/null; then
  echo "skipped: unshare -n is not allowed here (needs root or CAP_SYS_ADMIN)"
  exit 77
fi

work=$(mktemp -d)
holders=()
plinks=()
cleanup() {
  for name in a b; do
    [ -d "$work/$name" ] && VORN_STACK_DIR=$work/$name in_ns "$name" "$STACK_TOOL" stop >/dev/null 2>&1 || true
  done
  for pid in "${holders[@]}" "${plinks[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

declare -A holder
in_ns() { local name=$1; shift; nsenter -t "${holder[$name]}" -n "$@"; }

# A sleeping process keeps each namespace alive while the stack lives in it.
for name in a b; do
  unshare -n sleep 600 >/dev/null 2>&1 &
  holder[$name]=$!
  holders+=("$!")
done
sleep 0.2
for name in a b; do
  in_ns "$name" ip link set lo up
  VORN_STACK_DIR=$work/$name in_ns "$name" "$STACK_TOOL" start
done

value() { sed -n "s/^$2=//p" "$work/$1/stack.env"; }

# Opens the tunnel with plink inside the stack's namespace and asks MariaDB,
# through it, which user it is.
sign_in() {
  local name=$1 port=9999 pwfile=$work/$1.sshpw
  (umask 077; value "$name" VORN_SSH_PASSWORD > "$pwfile")
  nsenter -t "${holder[$name]}" -n plink -ssh -batch -N -P "$(value "$name" VORN_SSH_PORT)" \
    -hostkey "$(value "$name" VORN_SSH_HOSTKEY)" -pwfile "$pwfile" \
    -L "127.0.0.1:$port:127.0.0.1:$(value "$name" VORN_MYSQL_PORT)" \
    "$(value "$name" VORN_SSH_USER)@$(value "$name" VORN_SSH_HOST)" 2>"$work/$name.plink.log" &
  local plink=$! answer=""
  plinks+=("$plink")
  for _ in $(seq 100); do
    answer=$(in_ns "$name" mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" \
      -u "$(value "$name" VORN_MYSQL_USER)" -p"$(value "$name" VORN_MYSQL_PASSWORD)" \
      -N -e 'select current_user()' 2>/dev/null) && break
    kill -0 "$plink" 2>/dev/null || break
    sleep 0.1
  done
  kill "$plink" 2>/dev/null || true
  wait "$plink" 2>/dev/null || true
  if [ -z "$answer" ]; then
    echo "FAIL: no sign-in through stack $name's tunnel"
    cat "$work/$name.plink.log"
    exit 1
  fi
  echo "stack $name: signed in as $answer through user $(value "$name" VORN_SSH_USER)"
}

user_a=$(value a VORN_SSH_USER)
user_b=$(value b VORN_SSH_USER)
[ "$user_a" != "$user_b" ] || { echo "FAIL: both stacks use the tunnel user $user_a"; exit 1; }

# The first stack's tunnel after the second's start is the case that broke.
sign_in a
sign_in b

for name in a b; do
  VORN_STACK_DIR=$work/$name in_ns "$name" "$STACK_TOOL" stop
  user=$(value "$name" VORN_SSH_USER)
  if id "$user" >/dev/null 2>&1; then echo "FAIL: stop left the user $user behind"; exit 1; fi
done
echo "two stacks: passed"
