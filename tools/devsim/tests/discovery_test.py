#!/usr/bin/env python3
"""Runs devsim in a pair of private network namespaces and checks its discovery answers with a
receiver of its own, written from the protocol description and sharing nothing with devsim.

  discovery_test.py --devsim PATH            mixed fleet: every answer byte for byte, sources,
                                             broadcast or unicast, delays, silence where due
  discovery_test.py --devsim PATH --big N    N devices answering one request: all arrive, each
                                             from its own address; prints the timings

Needs root (creates namespaces "dvs<pid>-h" and "dvs<pid>-l", removes them on every exit).
Exit 0 passed, 1 failed, 77 skipped.
"""

import argparse
import os
import select
import shutil
import signal
import socket
import struct
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # importing labkit must leave no __pycache__ in the source tree
from labkit import Devsim, Failure, InNamespace, Lab, remove_stale_namespaces, run

IP_PKTINFO = 8
SO_RCVBUFFORCE = 33
REQUEST = b"80503736"
HOST_ADDRESS = "10.77.0.1"
REPLY_SIZE = 268


class Receiver:
    """The tool's side: one socket per discovery port, bound to 0.0.0.0, which sends the request
    from the host address and hears broadcast and unicast answers alike."""

    PORTS = (2900, 6005, 6006)

    def __init__(self):
        self.ifindex = socket.if_nametoindex("veth-h")
        self.sockets = {}
        for port in self.PORTS:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
            s.setsockopt(socket.SOL_SOCKET, SO_RCVBUFFORCE, 32 << 20)
            s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
            s.bind(("0.0.0.0", port))
            self.sockets[port] = s

    def send(self, port, payload, destination="255.255.255.255"):
        info = struct.pack("=I4s4s", self.ifindex, socket.inet_aton(HOST_ADDRESS), b"\0" * 4)
        self.sockets[port].sendmsg([payload], [(socket.IPPROTO_IP, IP_PKTINFO, info)],
                                   0, (destination, port))

    def request(self):
        for port in self.PORTS:
            self.send(port, REQUEST)
        return time.monotonic()

    def collect(self, seconds, expected=None):
        """Datagrams not sent by us: dicts with port, data, source, source port, destination, time.
        Stops early once `expected` datagrams are in."""
        received = []
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or (expected is not None and len(received) >= expected):
                break
            ready, _, _ = select.select(list(self.sockets.values()), [], [], left)
            for s in ready:
                while True:
                    try:
                        data, ancillary, _, source = s.recvmsg(65536, 256, socket.MSG_DONTWAIT)
                    except BlockingIOError:
                        break
                    now = time.monotonic()
                    if source[0] == HOST_ADDRESS:
                        continue  # our own broadcast heard back
                    destination = None
                    for level, kind, value in ancillary:
                        if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
                            destination = socket.inet_ntoa(value[8:12])
                    received.append({"port": s.getsockname()[1], "data": data, "source": source[0],
                                     "source_port": source[1], "destination": destination, "time": now})
        return received


# The 268-byte answer as the protocol describes it, built independently of devsim.
FIELDS = {"serial1": (36, 44), "address": (44, 76), "multicast": (76, 92), "mac": (92, 128),
          "firmware": (128, 160), "serial2": (192, 218), "model": (240, 268)}


def expected_reply(texts, http_port, channel, raw=None):
    image = bytearray(REPLY_SIZE)
    for name, value in texts.items():
        start, end = FIELDS[name]
        data = value.encode()
        assert len(data) < end - start, name
        image[start:start + len(data)] = data
    image[160:162] = struct.pack("<H", http_port)
    image[218] = channel
    for name, data in (raw or {}).items():
        start, end = FIELDS[name]
        image[start:end] = bytes(end - start)
        image[start:start + len(data)] = data
    return bytes(image)


def recorder_text(root, ip, mac, model, port, name, firmware, serial, upgradable):
    body = "".join(f"<{k}>{v}</{k}>" for k, v in (
        ("IP", ip), ("MAC", mac), ("Model", model), ("HttpPort", port), ("SysName", name),
        ("Firmware", firmware), ("Serial", serial), ("Upgradable", upgradable)))
    return f"<{root}>{body}</{root}>".encode()


def mixed_fleet():
    return {
        "defaults": {"netmask": "255.255.255.0", "http_port": 80},
        "devices": [
            {"kind": "camera", "address": "10.77.0.10", "mac": "00:1A:2B:00:00:10", "firmware": "R2K-T7Q-K3-V2.1.4",
             "model": "CAM-2000", "serial1": "AB12", "serial2": "AB12-0000010", "multicast": "239.10.0.10",
             "http_port": 8080, "name": "Lobby"},
            {"kind": "camera", "address": "10.77.0.11", "mac": "00:1A:2B:00:00:11", "firmware": "R2K-T7Q-K3-V2.1.4",
             "model": "CAM-2000", "serial2": "S11", "answer": "unicast", "answer_delay_ms": 300},
            {"kind": "camera", "address": "192.168.77.5", "mac": "00:1A:2B:00:00:12", "firmware": "R2K-140-K3-V1.0",
             "model": "CAM-OTHER", "serial2": "S12"},
            {"kind": "camera", "address": "10.77.0.12", "mac": "00:1A:2B:00:00:13", "firmware": "R2K-T7Q-K3-V2.1.4",
             "discovery": False},
            {"kind": "camera", "address": "10.77.0.13", "mac": "00:1A:2B:00:00:14", "firmware": "R2K-T7Q-K3-V2.1.4",
             "model": "CAM-EDGE",
             "reply_overrides": {"address": "10.77.0.13\ngarbage", "firmware": "R2K-T7Q-K3-" + "X" * 21,
                                 "serial1": {"hex": "e9ff00414243"}}},
            {"kind": "camera", "address": "10.77.0.10", "mac": "00:1A:2B:00:00:15", "firmware": "R2K-T7Q-K3-V2.1.4",
             "model": "CAM-TWIN", "serial2": "S15"},
            {"kind": "encoder", "address": "10.77.0.20", "mac": "00:1A:2B:00:00:20", "firmware": "R5K-110-K3-V3.0.2",
             "model": "ENC-4", "serial1": "EN", "serial2": "EN-20", "channels": 4, "multicast": "239.20.0.1",
             "http_port": 81},
            {"kind": "recorder", "address": "10.77.0.30", "mac": "00:1A:2B:00:00:30", "firmware": "NR-K3-V1.2.0",
             "model": "XNR-8", "name": "Back office", "serial": "NR30"},
            {"kind": "recorder", "address": "192.168.78.9", "mac": "00:1A:2B:00:00:31", "firmware": "NR-K3-V1.3.0",
             "model": "ENR-16", "name": "Yard", "serial": "NR31", "root": "ENR", "answer": "unicast",
             "upgradable": False, "http_port": 8000},
            {"kind": "recorder", "address": "10.77.0.31", "mac": "00:1A:2B:00:00:32", "firmware": "NR-K3-V1.2.0",
             "model": "XNR-8", "name": "Silent", "serial": "NR32", "discovery": False},
        ],
    }


def mixed_expectations():
    """(port, source address, destination, payload, minimum delay in s) per expected answer."""
    bc = "255.255.255.255"
    answers = [
        (6005, "10.77.0.10", bc, expected_reply(
            {"serial1": "AB12", "address": "10.77.0.10", "multicast": "239.10.0.10", "mac": "00:1A:2B:00:00:10",
             "firmware": "R2K-T7Q-K3-V2.1.4", "serial2": "AB12-0000010", "model": "CAM-2000"}, 8080, 0), 0),
        (6005, "10.77.0.11", HOST_ADDRESS, expected_reply(
            {"address": "10.77.0.11", "mac": "00:1A:2B:00:00:11", "firmware": "R2K-T7Q-K3-V2.1.4",
             "serial2": "S11", "model": "CAM-2000"}, 80, 0), 0.3),
        (6005, "192.168.77.5", bc, expected_reply(
            {"address": "192.168.77.5", "mac": "00:1A:2B:00:00:12", "firmware": "R2K-140-K3-V1.0",
             "serial2": "S12", "model": "CAM-OTHER"}, 80, 0), 0),
        (6005, "10.77.0.13", bc, expected_reply(
            {"mac": "00:1A:2B:00:00:14", "model": "CAM-EDGE"}, 80, 0,
            raw={"address": b"10.77.0.13\ngarbage", "firmware": b"R2K-T7Q-K3-" + b"X" * 21,
                 "serial1": bytes.fromhex("e9ff00414243")}), 0),
        (6005, "10.77.0.10", bc, expected_reply(
            {"address": "10.77.0.10", "mac": "00:1A:2B:00:00:15", "firmware": "R2K-T7Q-K3-V2.1.4",
             "serial2": "S15", "model": "CAM-TWIN"}, 80, 0), 0),
    ]
    for channel in range(1, 5):
        answers.append((6005, "10.77.0.20", bc, expected_reply(
            {"serial1": "EN", "address": "10.77.0.20", "multicast": f"239.20.0.{channel}",
             "mac": "00:1A:2B:00:00:20", "firmware": "R5K-110-K3-V3.0.2", "serial2": "EN-20", "model": "ENC-4"},
            81, channel), 0))
    answers.append((2900, "10.77.0.30", bc, recorder_text(
        "XNR", "10.77.0.30", "00:1A:2B:00:00:30", "XNR-8", 80, "Back office", "NR-K3-V1.2.0", "NR30", "True"), 0))
    answers.append((2900, "192.168.78.9", HOST_ADDRESS, recorder_text(
        "ENR", "192.168.78.9", "00:1A:2B:00:00:31", "ENR-16", 8000, "Yard", "NR-K3-V1.3.0", "NR31", "False"), 0))
    return answers


def check_mixed(devsim_path, workdir):
    fleet = mixed_fleet()
    with Lab(HOST_ADDRESS, 24) as lab:
        sim = Devsim(devsim_path, lab, fleet, workdir)
        try:
            if sim.output().strip() != f"devsim: ready, {len(fleet['devices'])} devices":
                raise Failure(f"unexpected ready line {sim.output()!r}")
            addresses = run("ip", "-n", lab.lan, "-4", "-o", "addr", "show", "dev", "veth-l").stdout
            on_interface = sorted(line.split()[3] for line in addresses.splitlines())
            wanted = sorted(["10.77.0.10/24", "10.77.0.11/24", "192.168.77.5/24", "10.77.0.12/24", "10.77.0.13/24",
                             "10.77.0.20/24", "10.77.0.30/24", "192.168.78.9/24", "10.77.0.31/24"])
            if on_interface != wanted:
                raise Failure(f"addresses on the interface: {on_interface}, expected each device address once: {wanted}")

            with InNamespace(lab.host):
                receiver = Receiver()
                # Near misses of the request get no answer at all.
                for port in Receiver.PORTS:
                    for junk in (REQUEST + b"\0", REQUEST[:7], b"80503737", bytes(224), REQUEST.lower() + b" "):
                        receiver.send(port, junk)
                heard = receiver.collect(0.6)
                if heard:
                    raise Failure(f"answers to datagrams that are not the request: {heard[:3]}")

                sent_at = receiver.request()
                heard = receiver.collect(1.5)

                # A request sent to one address reaches only the devices there (two share it).
                receiver.send(6005, REQUEST, "10.77.0.10")
                direct = receiver.collect(0.6)
                macs = sorted(d["data"][92:109].decode() for d in direct if d["port"] == 6005)
                if len(direct) != 2 or macs != ["00:1A:2B:00:00:10", "00:1A:2B:00:00:15"]:
                    raise Failure(f"a request to 10.77.0.10 was answered by {[(d['source'], d['data'][92:109]) for d in direct]}")

            expected = mixed_expectations()
            problems = []
            for port, source, destination, payload, min_delay in expected:
                match = [d for d in heard if d["port"] == port and d["source"] == source and d["data"] == payload]
                if len(match) != 1:
                    near = [d for d in heard if d["port"] == port and d["source"] == source]
                    problems.append(f"{len(match)} exact answers on {port} from {source} (expected 1); "
                                    f"from that source: {[(len(d['data']), d['data'][:80]) for d in near]}")
                    continue
                d = match[0]
                if d["destination"] != destination:
                    problems.append(f"answer from {source} on {port} went to {d['destination']}, expected {destination}")
                if d["source_port"] != port:
                    problems.append(f"answer from {source} left from port {d['source_port']}, expected {port}")
                if d["time"] - sent_at < min_delay - 0.005:
                    problems.append(f"answer from {source} came {d['time'] - sent_at:.3f} s after the request, "
                                    f"before its delay of {min_delay} s")
                heard.remove(d)
            for d in heard:
                problems.append(f"unexpected datagram on {d['port']} from {d['source']}: {d['data'][:60]!r}")
            if problems:
                raise Failure("discovery answers:\n  " + "\n  ".join(problems))

            status = sim.stop()
            if status != 0:
                raise Failure(f"devsim ended with {status} after SIGTERM: {sim.errors()}")
            if os.path.exists(sim.ready):
                raise Failure("the ready file is still there after devsim ended")
            left = run("ip", "-n", lab.lan, "-4", "-o", "addr", "show", "dev", "veth-l").stdout.strip()
            if left:
                raise Failure(f"addresses left on the interface after devsim ended: {left}")
        except BaseException:
            sys.stderr.write(f"devsim stderr:\n{sim.errors()}\n")
            raise
        finally:
            sim.kill()
    print(f"mixed fleet: {len(expected)} answers checked byte for byte; devsim ready in {sim.start_seconds * 1000:.0f} ms")


def big_fleet(count):
    """Mostly cameras in 10.78.0.0/16, every 20th an 4-channel encoder, every 20th a recorder,
    every 50th in a subnet of its own; some answer by unicast. No spread: one burst."""
    devices = []
    for i in range(count):
        if i % 50 == 7:
            address, netmask = f"172.20.{i // 50}.{7 + i % 200}", "255.255.255.0"
        else:
            address, netmask = f"10.78.{(i + 2) // 250}.{(i + 2) % 250 + 2}", "255.255.0.0"
        mac = "02:00:00:%02X:%02X:%02X" % ((i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff)
        device = {"address": address, "netmask": netmask, "mac": mac, "model": "BIG"}
        if i % 20 == 0:
            device.update(kind="encoder", firmware="R5K-110-K3-V3.0.2", channels=4)
        elif i % 20 == 1:
            device.update(kind="recorder", firmware="NR-K3-V1.2.0", serial=f"NR{i}", name=f"NVR {i}")
        else:
            device.update(kind="camera", firmware="R2K-T7Q-K3-V2.1.4", serial2=f"S{i}")
        if i % 7 == 3:
            device["answer"] = "unicast"
        devices.append(device)
    return {"devices": devices}


def check_big(devsim_path, workdir, count):
    fleet = big_fleet(count)
    expected = {}
    for d in fleet["devices"]:
        if d["kind"] == "recorder":
            expected[(2900, d["address"], 0)] = d
        else:
            for channel in (range(1, 5) if d["kind"] == "encoder" else [0]):
                expected[(6005, d["address"], channel)] = d
    with Lab(HOST_ADDRESS, 16) as lab:
        sim = Devsim(devsim_path, lab, fleet, workdir)
        try:
            with InNamespace(lab.host):
                receiver = Receiver()
                rounds = []
                for _ in range(2):
                    sent_at = receiver.request()
                    heard = receiver.collect(10, expected=len(expected))
                    rounds.append((sent_at, heard))
                    receiver.collect(0.3)  # nothing more should come; drained before the next round

            for number, (sent_at, heard) in enumerate(rounds, 1):
                seen = {}
                for d in heard:
                    if d["port"] == 6005:
                        if len(d["data"]) != REPLY_SIZE:
                            raise Failure(f"a {len(d['data'])}-byte datagram on 6005 from {d['source']}")
                        address = d["data"][44:76].split(b"\0")[0].decode()
                        key = (6005, d["source"], d["data"][218])
                    else:
                        address = d["data"].split(b"<IP>")[1].split(b"</IP>")[0].decode()
                        key = (2900, d["source"], 0)
                    if address != d["source"]:
                        raise Failure(f"answer naming {address} came from {d['source']}")
                    want = expected.get(key)
                    if want is None or key in seen:
                        raise Failure(f"unexpected or repeated answer {key}")
                    unicast = want.get("answer") == "unicast"
                    if d["destination"] != (HOST_ADDRESS if unicast else "255.255.255.255"):
                        raise Failure(f"answer {key} went to {d['destination']}")
                    seen[key] = d["time"]
                missing = [k for k in expected if k not in seen]
                if missing:
                    raise Failure(f"round {number}: {len(missing)} of {len(expected)} answers missing, "
                                  f"e.g. {missing[:5]}")
                last = max(seen.values()) - sent_at
                first = min(seen.values()) - sent_at
                print(f"round {number}: {count} devices, {len(expected)} answers, first after "
                      f"{first * 1000:.1f} ms, last after {last * 1000:.1f} ms")
            print(f"devsim ready in {sim.start_seconds * 1000:.0f} ms (addresses, sockets); its log:")
            sys.stdout.write("".join("  " + line for line in sim.errors().splitlines(True)))
            status = sim.stop()
            if status != 0:
                raise Failure(f"devsim ended with {status} after SIGTERM: {sim.errors()}")
        except BaseException:
            sys.stderr.write(f"devsim stderr:\n{sim.errors()}\n")
            raise
        finally:
            sim.kill()


def check_refuses_machine_namespace(devsim_path):
    # The fleet path does not exist, so even a broken guard could not get as far as touching the
    # machine's network: it would fail on the fleet instead, and this check would see that.
    result = run(devsim_path, "--fleet", "/nonexistent/devsim-guard-check.json", check=False)
    if result.returncode != 2 or "refusing to run" not in result.stderr or result.stderr.count("\n") != 1:
        raise Failure(f"in the machine's own namespace devsim gave {result.returncode}: {result.stderr!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--devsim", required=True)
    parser.add_argument("--big", type=int, default=0)
    args = parser.parse_args()
    if os.geteuid() != 0 or not shutil.which("ip"):
        print("skipped: needs root and iproute2 to create network namespaces")
        return 77

    # A test runner's SIGTERM must still remove the namespaces.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    remove_stale_namespaces()
    workdir = tempfile.mkdtemp(prefix="devsim-test-")
    try:
        if args.big:
            check_big(args.devsim, workdir, args.big)
        else:
            check_refuses_machine_namespace(args.devsim)
            check_mixed(args.devsim, workdir)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
