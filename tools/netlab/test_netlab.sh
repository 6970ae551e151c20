#!/usr/bin/env bash
# Checks tools/netlab against real namespaces. Run as root. Every lab it makes
# is removed again, also when a check fails or the script is interrupted.
# The commands given to `netlab run` expand NETLAB_* themselves, later:
# shellcheck disable=SC2016
set -uo pipefail

HERE=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
NETLAB=$HERE/netlab
PASS=0
FAIL=0
LABS=()    # every lab this script may have created
HELPERS=() # background processes this script started
WORK=$(mktemp -d /tmp/netlab-test.XXXXXX)

if ((EUID != 0)); then
  echo "test_netlab.sh: must run as root" >&2
  exit 2
fi

cleanup() {
  local p n
  # Only helpers still in the job table: their pids cannot have been reused.
  for p in "${HELPERS[@]}"; do
    if jobs -p | grep -qx "$p"; then kill -KILL "$p" 2>/dev/null; fi
  done
  for n in "${LABS[@]}"; do "$NETLAB" destroy "$n" >/dev/null 2>&1; done
  rm -rf -- "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

ok() {
  PASS=$((PASS + 1))
  echo "ok   $*"
}
bad() {
  FAIL=$((FAIL + 1))
  echo "FAIL $*"
}
# check DESCRIPTION CMD...: passes when CMD succeeds.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}
# expect_status WANT DESCRIPTION CMD...
expect_status() {
  local want=$1 what=$2 got
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err"
  got=$?
  if [[ $got == "$want" ]]; then
    ok "$what (exit $got)"
  else
    bad "$what: exit $got, wanted $want; stderr: $(head -c 300 "$WORK/err")"
  fi
}

ns_exists() { ip netns list | awk '{print $1}' | grep -qx -- "$1"; }
lab_exists() { ns_exists "$1-h" || ns_exists "$1-l" || [[ -e /run/netlab/$1 ]]; }
lab_gone() { ! lab_exists "$1"; }
# Gone or a zombie: the process has ended either way.
pid_gone() {
  local st
  st=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  st=${st##*) }
  [[ ${st:0:1} == Z || ${st:0:1} == X ]]
}
# wait_for SECONDS CMD...: polls CMD until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Small socket helper, run inside a namespace with `netlab exec`.
cat >"$WORK/sock.py" <<'EOF'
import os, socket, struct, sys, time

def recv(bind, port, ready, timeout):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((bind, int(port)))
    s.settimeout(float(timeout))
    open(ready, "w").close()
    try:
        data, src = s.recvfrom(2048)
    except socket.timeout:
        sys.exit(1)
    print(data.decode(), src[0])

def send(src, dst, port, payload):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind((src, 0))
    s.sendto(payload.encode(), (dst, int(port)))

def checksum(b):
    if len(b) % 2:
        b += b"\0"
    n = sum(struct.unpack("!%dH" % (len(b) // 2), b))
    n = (n >> 16) + (n & 0xFFFF)
    n += n >> 16
    return ~n & 0xFFFF

def ping(dst, timeout):
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    ident = os.getpid() & 0xFFFF
    body = b"netlab-ping"
    hdr = struct.pack("!BBHHH", 8, 0, 0, ident, 1)
    s.sendto(struct.pack("!BBHHH", 8, 0, checksum(hdr + body), ident, 1) + body, (dst, 0))
    deadline = time.monotonic() + float(timeout)
    while time.monotonic() < deadline:
        s.settimeout(deadline - time.monotonic())
        try:
            pkt, src = s.recvfrom(2048)
        except socket.timeout:
            break
        ihl = (pkt[0] & 0x0F) * 4
        typ, _, _, rid, _ = struct.unpack("!BBHHH", pkt[ihl:ihl + 8])
        if typ == 0 and rid == ident and src[0] == dst:
            return
    sys.exit(1)

def connect(dst, port, timeout):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(float(timeout))
    try:
        s.connect((dst, int(port)))
        print("connected")
    except socket.timeout:
        print("timeout")
    except OSError as e:
        print("error", e.errno)

globals()[sys.argv[1]](*sys.argv[2:])
EOF
PY=(python3 "$WORK/sock.py")

# udp_roundtrip NAME RX_SIDE BIND PORT TX_SIDE SRC DST: sends one datagram and
# prints what the receiver saw ("PAYLOAD SOURCE"), or nothing.
udp_roundtrip() {
  local name=$1 rx=$2 bind=$3 port=$4 tx=$5 src=$6 dst=$7 ready=$WORK/ready.$4 pid
  rm -f "$ready"
  "$NETLAB" exec "$name" "$rx" -- "${PY[@]}" recv "$bind" "$port" "$ready" 3 >"$WORK/rx.$port" &
  pid=$!
  HELPERS+=("$pid")
  if wait_for 5 test -e "$ready"; then
    "$NETLAB" exec "$name" "$tx" -- "${PY[@]}" send "$src" "$dst" "$port" "hello-$port"
  fi
  wait "$pid"
  cat "$WORK/rx.$port"
}

root_snapshot() {
  ip -o addr show
  ip route show table all
  ip -o link show | awk -F': ' '{print $2}'
  sysctl -n net.core.rmem_max net.ipv4.conf.all.rp_filter net.ipv4.conf.default.rp_filter \
    net.ipv4.conf.all.promote_secondaries
}
root_snapshot >"$WORK/root.before"

echo "== create"
LAB=$("$NETLAB" create 2>"$WORK/create.err")
rc=$?
LABS+=("$LAB")
check "create exits 0 and prints one line with a lab name" \
  test "$rc" = 0 -a -n "$LAB" -a "$(printf '%s\n' "$LAB" | wc -l)" = 1
check "host namespace exists" ns_exists "$LAB-h"
check "lan namespace exists" ns_exists "$LAB-l"
for side in h l; do
  check "lab0 is a veth, up, in $LAB-$side, peer in the other lab namespace" \
    bash -c "ip -n '$LAB-$side' -d link show lab0 | grep -q 'veth' &&
             ip -n '$LAB-$side' link show lab0 | grep -q 'state UP' &&
             ip -n '$LAB-$side' link show lab0 | grep -q 'link-netns $LAB-'"
  check "on-link default route via lab0 in $LAB-$side" \
    bash -c "ip -n '$LAB-$side' route show default | grep -qx 'default dev lab0 scope link *'"
  check "lo is up in $LAB-$side" bash -c "ip -n '$LAB-$side' link show lo | grep -q ',UP'"
  check "rp_filter off and promote_secondaries on in $LAB-$side" \
    bash -c "[[ \$(ip netns exec '$LAB-$side' sysctl -n net.ipv4.conf.all.rp_filter \
               net.ipv4.conf.default.rp_filter net.ipv4.conf.lab0.rp_filter \
               net.ipv4.conf.all.promote_secondaries net.ipv4.conf.lab0.promote_secondaries | tr '\n' ' ') == '0 0 0 1 1 ' ]]"
done
check "default host address 192.168.0.1/24" \
  bash -c "ip -n '$LAB-h' -o -4 addr show dev lab0 | grep -q ' 192.168.0.1/24 '"
check "no lan address by default" \
  bash -c "! ip -n '$LAB-l' -o -4 addr show dev lab0 | grep -q inet"
check "nothing named lab0 in the root namespace" bash -c "! ip link show lab0 >/dev/null 2>&1"
check "list shows the lab" bash -c "'$NETLAB' list | grep -qx '$LAB'"

expect_status 1 "create with a name in use fails" "$NETLAB" create --name "$LAB"
check "... and leaves the existing lab alone" \
  bash -c "ip -n '$LAB-h' -o addr show dev lab0 | grep -q 192.168.0.1 && [[ -f /run/netlab/$LAB/owner ]]"

BAD_NAME=qlrb$$
LABS+=("$BAD_NAME")
expect_status 1 "create whose address ip rejects fails" \
  "$NETLAB" create --name "$BAD_NAME" --lan 1:2:3/64
check "... and removes what it had made" lab_gone "$BAD_NAME"

echo "== bad usage"
while IFS='|' read -r what args; do
  eval "set -- $args"
  expect_status 2 "usage: $what" "$NETLAB" "$@" </dev/null
  check "usage: $what prints usage on stderr" grep -q '^usage: netlab' "$WORK/err"
done <<EOF
--help|--help
no arguments|
unknown command|frobnicate
address octet out of range|create --host 300.1.1.1/24
address without prefix|create --lan 10.0.0.1
prefix too long|addr $LAB host add 10.0.0.1/33
bad side|exec $LAB mars -- true
bad MAC|neigh $LAB host 192.168.0.9 00:11:22:33:44
bad lab name|destroy ../etc
run without a command|run --host 10.0.0.1/24
run with --owner|run --owner 1 -- true
--pin on the host side|addr $LAB host add --pin 10.0.0.1/24
EOF
expect_status 2 "not root is refused" setpriv --reuid=65534 --regid=65534 --clear-groups "$NETLAB" list
check "... with one line on stderr" test "$(wc -l <"$WORK/err")" = 1
expect_status 1 "exec in a missing lab fails" "$NETLAB" exec "nolab$$" host -- true

echo "== traffic"
"$NETLAB" addr "$LAB" lan add 192.168.0.50/24 10.20.0.5/24
check "ping host -> lan" "$NETLAB" exec "$LAB" host -- "${PY[@]}" ping 192.168.0.50 2
check "ping lan -> host" "$NETLAB" exec "$LAB" lan -- "${PY[@]}" ping 192.168.0.1 2
got=$(udp_roundtrip "$LAB" lan 0.0.0.0 40001 host 192.168.0.1 255.255.255.255)
check "broadcast from the host side reaches the lan side [$got]" test "$got" = "hello-40001 192.168.0.1"
got=$(udp_roundtrip "$LAB" host 192.168.0.1 40002 lan 10.20.0.5 192.168.0.1)
check "unicast from another subnet reaches the host [$got]" test "$got" = "hello-40002 10.20.0.5"
got=$(udp_roundtrip "$LAB" lan 10.20.0.5 40003 host 192.168.0.1 10.20.0.5)
check "unicast from the host reaches a device in another subnet [$got]" test "$got" = "hello-40003 192.168.0.1"
got=$(udp_roundtrip "$LAB" host 0.0.0.0 40004 lan 10.20.0.5 255.255.255.255)
check "broadcast from another subnet reaches the host on 0.0.0.0 [$got]" test "$got" = "hello-40004 10.20.0.5"

echo "== exec / neigh"
expect_status 7 "exec passes the exit status through" "$NETLAB" exec "$LAB" host -- sh -c 'exit 7'
check "exec runs inside the namespace" \
  bash -c "[[ \$('$NETLAB' exec '$LAB' lan -- readlink /proc/self/ns/net) == \"\$(ip netns exec '$LAB-l' readlink /proc/self/ns/net)\" ]]"
"$NETLAB" neigh "$LAB" host 192.168.0.99 02:00:00:00:00:99
check "neigh adds a permanent entry" \
  bash -c "ip -n '$LAB-h' neigh show 192.168.0.99 dev lab0 | grep -q '02:00:00:00:00:99 PERMANENT'"
got=$("$NETLAB" exec "$LAB" host -- "${PY[@]}" connect 192.168.0.99 80 1)
check "connect to a silent address with a neighbour entry times out [$got]" test "$got" = timeout

echo "== addresses in bulk"
for i in $(seq 0 999); do echo "10.77.$((i / 250)).$((i % 250 + 1))/16"; done >"$WORK/addrs"
start=$(date +%s%N)
"$NETLAB" addr "$LAB" lan add --file "$WORK/addrs"
rc=$?
ms=$((($(date +%s%N) - start) / 1000000))
echo "     1000 addresses added in $ms ms"
count() { ip -n "$LAB-l" -o -4 addr show dev lab0 | grep -c ' 10\.77\.'; }
check "add --file: exit 0, 1000 addresses present (have $(count))" test "$rc" = 0 -a "$(count)" = 1000
"$NETLAB" addr "$LAB" lan del 10.77.0.1/16
check "removing a subnet's primary address keeps the other 999 (have $(count))" test "$(count)" = 999
printf '10.78.0.1/16\n10.78.0.2\n' >"$WORK/badaddrs"
expect_status 1 "a file with an invalid line is refused" "$NETLAB" addr "$LAB" lan add --file "$WORK/badaddrs"
check "... before anything is added" bash -c "! ip -n '$LAB-l' -o addr show | grep -q 10.78.0.1"
start=$(date +%s%N)
sed 1d "$WORK/addrs" | "$NETLAB" addr "$LAB" lan del --file -
rc=$?
ms=$((($(date +%s%N) - start) / 1000000))
echo "     999 addresses removed in $ms ms"
check "del --file - removes them all" test "$rc" = 0 -a "$(count)" = 0

# More devices than the machine-wide neighbour table holds (gc_thresh3, 1024 by
# default): only pinned entries let a datagram reach every one of them.
for i in $(seq 0 1199); do echo "10.79.$((i / 250)).$((i % 250 + 1))/16"; done >"$WORK/many"
"$NETLAB" addr "$LAB" host add 10.79.255.254/16
start=$(date +%s%N)
"$NETLAB" addr "$LAB" lan add --pin --file "$WORK/many"
rc=$?
echo "     1200 addresses added and pinned in $((($(date +%s%N) - start) / 1000000)) ms"
pinned() { ip -n "$LAB-h" neigh show dev lab0 nud permanent | grep -c '^10\.79\.'; }
check "add --pin: exit 0, 1200 permanent entries on the host side (have $(pinned))" \
  test "$rc" = 0 -a "$(pinned)" = 1200
noports() { "$NETLAB" exec "$LAB" lan -- awk '/^Udp:/ {n++} /^Udp:/ && n == 2 {print $3}' /proc/net/snmp; }
before=$(noports)
"$NETLAB" exec "$LAB" host -- python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for line in open(sys.argv[1]):
    s.sendto(b"x", (line.split("/")[0], 9))' "$WORK/many"
arrived=$(($(noports) - before))
check "a datagram to each of 1200 pinned devices arrives (arrived $arrived)" test "$arrived" = 1200
"$NETLAB" addr "$LAB" lan del --file "$WORK/many"
check "lan del removes the addresses and their pinned entries" \
  test "$(pinned)" = 0 -a "$(ip -n "$LAB-l" -o addr show dev lab0 | grep -c 10.79.)" = 0

echo "== destroy"
"$NETLAB" exec "$LAB" lan -- sleep 300 &
p1=$!
HELPERS+=("$p1")
"$NETLAB" exec "$LAB" host -- sh -c 'trap "" TERM; while :; do sleep 0.2; done' &
p2=$!
HELPERS+=("$p2")
check "processes are running inside" \
  wait_for 5 bash -c "[[ -n \$(ip netns pids '$LAB-l') && -n \$(ip netns pids '$LAB-h') ]]"
expect_status 1 "destroy from inside the lab is refused" \
  "$NETLAB" exec "$LAB" host -- "$NETLAB" destroy "$LAB"
check "... and the lab is still there" ns_exists "$LAB-h"
start=$SECONDS
expect_status 0 "destroy with processes inside" "$NETLAB" destroy "$LAB"
check "destroy killed a plain process" wait_for 2 pid_gone "$p1"
check "destroy killed a process that ignores TERM (took $((SECONDS - start)) s)" wait_for 2 pid_gone "$p2"
check "destroy removed namespaces and record" lab_gone "$LAB"
wait "$p1" "$p2" 2>/dev/null
expect_status 0 "destroying a missing lab succeeds" "$NETLAB" destroy "$LAB"
check "... quietly" test ! -s "$WORK/out" -a ! -s "$WORK/err"

echo "== run"
expect_status 0 "run: successful command" "$NETLAB" run --host 192.168.5.1/24 --lan 192.168.5.7/24 -- \
  bash -c 'echo "$NETLAB_NAME" >'"$WORK/run.name"' &&
           [[ $NETLAB_HOST_NS == "$NETLAB_NAME-h" && $NETLAB_LAN_NS == "$NETLAB_NAME-l" && -x $NETLAB ]] &&
           ip netns list | grep -q "^$NETLAB_LAN_NS" &&
           [[ $(readlink /proc/self/ns/net) == "'"$(readlink /proc/$$/ns/net)"'" ]] &&
           "$NETLAB" exec "$NETLAB_NAME" lan -- ip -o addr show dev lab0 | grep -q 192.168.5.7/24'
name=$(cat "$WORK/run.name" 2>/dev/null)
LABS+=("$name")
check "run: lab removed after success" lab_gone "$name"
expect_status 3 "run: failing command's status passes through" "$NETLAB" run -- \
  bash -c 'echo "$NETLAB_NAME" >'"$WORK/run.name"'; exit 3'
name=$(cat "$WORK/run.name" 2>/dev/null)
LABS+=("$name")
check "run: lab removed after failure" lab_gone "$name"

# run_signalled SIGNAL STATUS CMD: starts a run whose command leaves a process
# inside the lab, signals the netlab process only, checks status and cleanup.
run_signalled() {
  local sig=$1 want=$2 cmd=$3 pid rc name inner
  rm -f "$WORK/run.name" "$WORK/run.inner"
  # Job control on, so the background netlab does not start with SIGINT ignored.
  set -m
  "$NETLAB" run -- bash -c '
    "$NETLAB" exec "$NETLAB_NAME" lan -- sleep 300 &
    echo $! >'"$WORK/run.inner"'
    echo "$NETLAB_NAME" >'"$WORK/run.name"'
    '"$cmd" &
  pid=$!
  set +m
  HELPERS+=("$pid")
  if ! wait_for 5 test -s "$WORK/run.name"; then
    bad "run ($sig): command did not start"
    return
  fi
  name=$(cat "$WORK/run.name")
  inner=$(cat "$WORK/run.inner")
  LABS+=("$name")
  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  check "run: SIG$sig to netlab gives exit $want (got $rc)" test "$rc" = "$want"
  check "run: lab removed after SIG$sig" lab_gone "$name"
  check "run: process inside the lab killed after SIG$sig" pid_gone "$inner"
}
run_signalled INT 130 'exec sleep 300'
run_signalled TERM 143 'exec sleep 300'
run_signalled HUP 129 'exec sleep 300'
start=$SECONDS
run_signalled INT 130 'trap "" INT; exec sleep 300'
echo "     a command that ignores SIGINT was ended in $((SECONDS - start)) s"

echo "== gc"
sleep 300 &
owner=$!
HELPERS+=("$owner")
g1=$("$NETLAB" create --owner "$owner")
LABS+=("$g1")
g2=$(
  "$NETLAB" create
  true
) # owned by a subshell that is gone once this line ends
LABS+=("$g2")
g3=$("$NETLAB" create --name "qlreuse$$")
LABS+=("$g3")
echo "$$ 1" >"/run/netlab/$g3/owner" # a live pid, but not the process that made the lab
keep=$("$NETLAB" create)
LABS+=("$keep")
"$NETLAB" gc >"$WORK/gc.out"
check "gc removes a lab whose creator exited" lab_gone "$g2"
check "gc removes a lab whose creator's pid now belongs to another process" lab_gone "$g3"
check "gc keeps a lab whose owner is alive" ns_exists "$g1-h"
check "gc keeps this script's own lab" ns_exists "$keep-h"
check "gc prints the labs it removed" bash -c "grep -qx '$g2' '$WORK/gc.out' && grep -qx '$g3' '$WORK/gc.out' && ! grep -q '$g1' '$WORK/gc.out'"
kill "$owner"
wait "$owner" 2>/dev/null
"$NETLAB" gc >/dev/null
check "gc removes the lab once its owner died" lab_gone "$g1"
check "... and still keeps the live one" ns_exists "$keep-h"
expect_status 1 "run with a name in use fails" "$NETLAB" run --name "$keep" -- touch "$WORK/ran"
check "... without running the command or touching that lab" \
  bash -c "[[ ! -e '$WORK/ran' && -f /run/netlab/$keep/owner ]] && ip -n '$keep-h' -o addr show dev lab0 | grep -q 192.168.0.1"
"$NETLAB" destroy "$keep"

echo "== root namespace"
root_snapshot >"$WORK/root.after"
check "root namespace addresses, routes, links and sysctls unchanged" \
  cmp -s "$WORK/root.before" "$WORK/root.after"
leftover=""
for n in "${LABS[@]}"; do
  if lab_exists "$n"; then leftover+=" $n"; fi
done
check "no lab of this test left behind [${leftover# }]" test -z "$leftover"

echo "$PASS passed, $FAIL failed"
((FAIL == 0))
