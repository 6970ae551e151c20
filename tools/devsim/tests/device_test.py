#!/usr/bin/env python3
"""Runs devsim in a pair of private network namespaces and checks, from the host side, what its
devices do over HTTP and with address-assignment datagrams. The client side is written here from
the protocol descriptions (its own Basic and Digest, its own datagram images) and checked against
curl, the library the tool itself uses, for the two authentication schemes.

  device_test.py --devsim PATH            authentication, CGI answers and settings, every HTTP
                                          fault knob, save & reboot, reset, address assignment,
                                          a switched-off device
  device_test.py --devsim PATH --big N    N devices each queried the way the tool queries
                                          (challenge, then credentials), all at once; every
                                          answer must come from the device asked; prints timings

Needs root (creates namespaces "dvs<pid>-h" and "dvs<pid>-l", removes them on every exit).
Exit 0 passed, 1 failed, 77 skipped.
"""

import argparse
import base64
import concurrent.futures
import errno
import hashlib
import http.client
import os
import re
import select
import shutil
import signal
import socket
import statistics
import struct
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # importing labkit must leave no __pycache__ in the source tree
from labkit import Devsim, Failure, InNamespace, Lab, remove_stale_namespaces, run

IP_PKTINFO = 8
HOST = "10.77.0.1"
FACTORY = ("admin", "739154")


# ---------------------------------------------------------------------------------------------
# HTTP, the way the tool talks to a device: the request goes out without credentials; on a 401
# the challenge says Basic or Digest (MD5, qop auth), and the request is repeated answering it.

def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def challenge_fields(header):
    return {k: quoted or bare
            for k, quoted, bare in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', header)}


def authorization(challenge, user, password, path):
    if challenge.startswith("Basic "):
        return "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
    if challenge.startswith("Digest "):
        f = challenge_fields(challenge)
        if f.get("algorithm", "MD5").upper() != "MD5" or "auth" not in f.get("qop", "").split(","):
            raise Failure(f"a Digest challenge the tool could not answer: {challenge}")
        cnonce, nc = os.urandom(8).hex(), "00000001"
        ha1 = md5(f"{user}:{f['realm']}:{password}")
        ha2 = md5(f"GET:{path}")
        response = md5(f"{ha1}:{f['nonce']}:{nc}:{cnonce}:auth:{ha2}")
        header = (f'Digest username="{user}", realm="{f["realm"]}", nonce="{f["nonce"]}", uri="{path}", '
                  f'algorithm=MD5, response="{response}", qop=auth, nc={nc}, cnonce="{cnonce}"')
        if "opaque" in f:
            header += f', opaque="{f["opaque"]}"'
        return header
    raise Failure(f"unknown challenge {challenge!r}")


def request(address, path, port=80, auth_header=None, timeout=5.0):
    """One GET: (status, headers, body)."""
    connection = http.client.HTTPConnection(address, port, timeout=timeout)
    try:
        headers = {"User-Agent": "Quillon", "Pragma": "no-cache"}
        if auth_header:
            headers["Authorization"] = auth_header
        connection.request("GET", path, headers=headers)
        response = connection.getresponse()
        return response.status, response.msg, response.read()
    finally:
        connection.close()


def get(address, path, credentials=None, port=80, timeout=5.0):
    """The tool's exchange: (final status, body, headers of the first answer)."""
    status, headers, body = request(address, path, port, None, timeout)
    first = headers
    if status == 401 and credentials:
        challenge = headers.get("WWW-Authenticate", "")
        status, headers, body = request(address, path, port, authorization(challenge, *credentials, path), timeout)
    return status, body, first


def answers(address, path, credentials, port=80):
    """True when the exchange ends with 200; a refused or failed connection is False."""
    try:
        return get(address, path, credentials, port, timeout=2)[0] == 200
    except OSError:
        return False


def connect_result(address, port=80, timeout=0.5):
    """"open", "refused" or "no answer"."""
    s = socket.socket()
    s.settimeout(timeout)
    try:
        s.connect((address, port))
        return "open"
    except ConnectionRefusedError:
        return "refused"
    except OSError:
        return "no answer"
    finally:
        s.close()


def curl(lab, address, path, user, password, port=80):
    """curl with any authentication the device asks for: (exit status, HTTP status, body)."""
    marker = "\n--status:"
    result = run("ip", "netns", "exec", lab.host, "curl", "-s", "-m", "5", "--anyauth", "-u", f"{user}:{password}",
                 "-w", marker + "%{http_code}", f"http://{address}:{port}{path}", check=False)
    body, _, code = result.stdout.rpartition(marker)
    return result.returncode, code, body


# ---------------------------------------------------------------------------------------------
# Datagrams on port 6005: discovery and address assignment.

class Port6005:
    def __init__(self):
        self.ifindex = socket.if_nametoindex("veth-h")
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        self.sock.bind(("0.0.0.0", 6005))

    def send(self, payload):
        info = struct.pack("=I4s4s", self.ifindex, socket.inet_aton(HOST), b"\0" * 4)
        self.sock.sendmsg([payload], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, ("255.255.255.255", 6005))

    def collect(self, seconds):
        """Datagrams not sent by us: (data, source address, source port, destination)."""
        heard = []
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if not select.select([self.sock], [], [], left)[0]:
                continue
            data, ancillary, _, source = self.sock.recvmsg(65536, 256)
            if source[0] == HOST:
                continue
            destination = None
            for level, kind, value in ancillary:
                if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
                    destination = socket.inet_ntoa(value[8:12])
            heard.append((data, source[0], source[1], destination))
        return heard

    def discover(self, seconds=0.4):
        """{source address: [address text of each 268-byte answer]}."""
        self.send(b"80503736")
        found = {}
        for data, source, _, _ in self.collect(seconds):
            if len(data) == 268:
                found.setdefault(source, []).append(data[44:76].split(b"\0")[0].decode())
        return found


def field(text, size):
    data = text.encode()[:size]
    return data + bytes(size - len(data))


def assign_request(mac, account, password, mode, address, netmask, gateway):
    """The 224-byte request as the protocol describes it."""
    credentials = base64.b64encode(f"{account}:{password}".encode())[:64]
    return (b"ZYLo" + struct.pack("<II", 1, 212) + field(mac, 32) + field(account, 32) +
            credentials + bytes(64 - len(credentials)) + struct.pack("<I", mode) +
            field(address, 16) + field(netmask, 16) + field(gateway, 16) + bytes(32))


def assign_reply(request_bytes, mac, result):
    """The reply devsim promises: the request's layout, type 2, length 216, the device's MAC, the
    credentials cleared, the result after it."""
    body = bytearray(request_bytes)
    body[4:12] = struct.pack("<II", 2, 216)
    body[12:44] = field(mac, 32)
    body[76:140] = bytes(64)
    return bytes(body) + struct.pack("<I", result)


# ---------------------------------------------------------------------------------------------
# The fleet.

def mac(n):
    return f"00:1A:2B:00:00:{n:02d}"  # the address's last number, read as hex digits


def camera(n, **extra):
    device = {"kind": "camera", "address": f"10.77.0.{n}", "mac": mac(n), "serial2": f"S{n}"}
    device.update(extra)
    return device


def fleet():
    return {
        "defaults": {"netmask": "255.255.255.0", "firmware": "R2K-T7Q-K3-V2.1.4", "model": "CAM-2000"},
        "devices": [
            camera(10, name="Lobby", multicast="239.10.0.10", password="pw10"),
            camera(11, auth="digest", account="operator", password="pw11"),
            {"kind": "encoder", "address": "10.77.0.20", "mac": mac(20), "firmware": "R5K-110-K3-V3.0.2",
             "model": "ENC-4", "serial2": "E20", "name": ["Gate", "Yard", "Dock", "Roof"],
             "multicast": "239.20.0.1", "http_port": 8080, "cgi": {"VIDEO_ENCODER": "MPEG4", "CUSTOM_KEY": 42}},
            camera(12, firmware="A1-V1.2-ZQ", unit_type="X9", production_id="PID-12",
                   isp_firmware="ISP-F-0300-V1.01.05", system_info=["Platform = T", "Audio = 1"]),
            camera(30, http="silent"),
            camera(31, http_delay_ms=600),
            camera(32, http="error"),
            camera(33, http="bad_account"),
            camera(34, http="empty"),
            camera(35, http="not_found"),
            camera(36, system_info_size=3000),
            camera(37, http="off"),
            camera(38, power="off"),
            camera(40, name="First"),
            {**camera(40, name="Second"), "mac": mac(41)},
            camera(50, reboot_ms=1500),
            camera(51, account="op51", password="pw51", name="Before", reboot_ms=800),
            camera(52, reboot_ms=300, reboot_never_returns=True),
            camera(60, password="pw60", assign_delay_ms=300),
            camera(61, assign_delay_ms=300, dhcp_address="10.77.0.161"),
            camera(62, assign_delay_ms=300),
            camera(63, password="pw63", assign_delay_ms=300),
            {"kind": "recorder", "address": "10.77.0.70", "mac": mac(70), "firmware": "NR-K3-V1.2.0",
             "model": "XNR-8", "serial": "NR70", "name": "Back office"},
        ],
    }


ADMIN = ("admin", "739154")


class Checks:
    def __init__(self):
        self.problems = []

    def expect(self, ok, message):
        if not ok:
            self.problems.append(message)
        return ok

    def done(self, what):
        if self.problems:
            raise Failure(f"{what}:\n  " + "\n  ".join(self.problems))
        print(f"{what}: passed")


def wait_until(condition, seconds, step=0.05):
    """Polls until condition() is true; the time it took, or None."""
    started = time.monotonic()
    while True:
        if condition():
            return time.monotonic() - started
        if time.monotonic() - started > seconds:
            return None
        time.sleep(step)


def up_seconds(body):
    match = re.search(rb"Up Time = (\d+) days (\d\d):(\d\d):(\d\d)\n", body)
    if not match:
        return None
    d, h, m, s = map(int, match.groups())
    return ((d * 24 + h) * 60 + m) * 60 + s


# ---------------------------------------------------------------------------------------------

def check_authentication(lab):
    c = Checks()
    info = "/cgi-bin/cmd/system?SYSTEM_INFO"
    cases = [
        # address, credentials, expected status, scheme of the challenge
        ("10.77.0.10", ("admin", "pw10"), 200, "Basic"),
        ("10.77.0.10", ("admin", "wrong"), 401, "Basic"),
        ("10.77.0.10", ("root", "pw10"), 401, "Basic"),
        ("10.77.0.10", None, 401, "Basic"),
        ("10.77.0.11", ("operator", "pw11"), 200, "Digest"),
        ("10.77.0.11", ("operator", "wrong"), 401, "Digest"),
        ("10.77.0.11", ("admin", "pw11"), 401, "Digest"),
        ("10.77.0.11", None, 401, "Digest"),
    ]
    for address, credentials, status, scheme in cases:
        got, body, first = get(address, info, credentials)
        challenge = first.get("WWW-Authenticate", "")
        c.expect(got == status, f"{address} with {credentials}: status {got}, expected {status}")
        c.expect(challenge.startswith(scheme + " ") and 'realm="' in challenge,
                 f"{address}: challenge {challenge!r}, expected {scheme} with a realm")
        if scheme == "Digest":
            f = challenge_fields(challenge)
            c.expect(f.get("algorithm", "").upper() == "MD5" and f.get("qop") == "auth" and f.get("nonce"),
                     f"{address}: Digest challenge without MD5, qop auth or a nonce: {challenge!r}")
        if status == 200:
            c.expect(f"MAC Address = {mac(int(address.split('.')[3]))}\n".encode() in body,
                     f"{address}: SYSTEM_INFO without its MAC: {body!r}")

    # A Digest device does not take Basic credentials, however right they are.
    basic = "Basic " + base64.b64encode(b"operator:pw11").decode()
    status, _, _ = request("10.77.0.11", info, auth_header=basic)
    c.expect(status == 401, f"the Digest device took Basic credentials: {status}")

    # libcurl, what the tool uses, against both schemes.
    for address, user, password, status in (("10.77.0.10", "admin", "pw10", "200"),
                                            ("10.77.0.10", "admin", "bad", "401"),
                                            ("10.77.0.11", "operator", "pw11", "200"),
                                            ("10.77.0.11", "operator", "bad", "401")):
        code, got, body = curl(lab, address, info, user, password)
        c.expect(code == 0 and got == status, f"curl {address} {user}:{password}: exit {code}, status {got}")
        if status == "200":
            c.expect("MAC Address = " in body, f"curl {address}: {body!r}")
    c.done("authentication")


def check_cgi():
    c = Checks()
    creds = {"10.77.0.10": ("admin", "pw10"), "10.77.0.20": ADMIN, "10.77.0.12": ADMIN, "10.77.0.70": ADMIN}
    port = {"10.77.0.20": 8080}
    # address, path, exact body (bytes) or list of pieces it must hold, pieces it must not hold
    cases = [
        ("10.77.0.10", "/cgi-bin/cmd/system?SYSTEM_INFO",
         [b"MAC Address = 00:1A:2B:00:00:10\n", b"Firmware Version = R2K-T7Q-K3-V2.1.4\n",
          b"Profile ID = PRF01-A\n", b"IP Address = 10.77.0.10\n"], [b"Unit Type", b"Production ID", b"ERROR"]),
        ("10.77.0.10", "/cgi-bin/cmd/system?CHANNEL=1&SYSTEM_INFO", [b"MAC Address = 00:1A:2B:00:00:10\n"], []),
        ("10.77.0.10", "/cgi-bin/cmd/system?OEM_INFO", b"OEM_MODEL_DESC=CAM-2000\nOEM_SERIAL_NUM=S10\n", []),
        ("10.77.0.10", "/cgi-bin/cmd/encoder?VIDEO_CAMERA_NAME", b"VIDEO_CAMERA_NAME='Lobby'\n", []),
        ("10.77.0.10", "/cgi-bin/cmd/system?V2_MULTICAST_IP", b"V2_MULTICAST_IP=239.10.0.10\n", []),
        ("10.77.0.10", "/cgi-bin/cmd/system?CHANNEL=2&SYSTEM_INFO", [b"ERROR"], []),
        ("10.77.0.10", "/cgi-bin/cmd/system?NO_SUCH_COMMAND", [b"ERROR"], []),
        ("10.77.0.10", "/cgi-bin/cmd/encoder?SAVE_REBOOT", [b"ERROR"], []),
        ("10.77.0.10", "/cgi-bin/cmd/system?VIDEO_RESOLUTION_CAP=N1x1", [b"ERROR"], []),
        ("10.77.0.20", "/cgi-bin/cmd/encoder?CHANNEL=3&VIDEO_CAMERA_NAME", b"VIDEO_CAMERA_NAME='Dock'\n", []),
        ("10.77.0.20", "/cgi-bin/cmd/system?CHANNEL=4&V2_MULTICAST_IP", b"V2_MULTICAST_IP=239.20.0.4\n", []),
        ("10.77.0.20", "/cgi-bin/cmd/system?CHANNEL=2&SYSTEM_INFO",
         [b"MAC Address = 00:1A:2B:00:00:20\n", b"Channel = 2\n", b"Camera Name = Yard\n"], []),
        ("10.77.0.20", "/cgi-bin/cmd/system?SYSTEM_INFO", [b"Channels = 4\n"], [b"Camera Name"]),
        ("10.77.0.20", "/cgi-bin/cmd/encoder?CHANNEL=5&VIDEO_CAMERA_NAME", [b"ERROR"], []),
        ("10.77.0.20", "/cgi-bin/cmd/encoder?CHANNEL=0&VIDEO_CAMERA_NAME", [b"ERROR"], []),
        ("10.77.0.20", "/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_ENCODER&VIDEO_RESOLUTION&VIDEO_FPS_NUM",
         b"VIDEO_ENCODER='MPEG4'\nVIDEO_RESOLUTION='N1920x1080'\nVIDEO_FPS_NUM='30'\n", []),
        ("10.77.0.20", "/cgi-bin/cmd/system?CUSTOM_KEY", b"CUSTOM_KEY='42'\n", []),
        ("10.77.0.12", "/cgi-bin/cmd/system?SYSTEM_INFO",
         [b"Firmware Version = A1-V1.2-ZQ\n", b"Unit Type = X9\n", b"Production ID = PID-12\n",
          b"Platform = T\nAudio = 1\n"], []),
        ("10.77.0.12", "/cgi-bin/cmd/system?SYSTEM_LOG", [b"ISP Firmware Version ISP-F-0300-V1.01.05\n"], []),
        ("10.77.0.70", "/cgi-bin/cmd/system?SYSTEM_INFO", [b"MAC Address = 00:1A:2B:00:00:70\n"], []),
    ]
    for address, path, want, unwanted in cases:
        status, body, _ = get(address, path, creds[address], port.get(address, 80))
        if not c.expect(status == 200, f"{address}{path}: status {status}"):
            continue
        if isinstance(want, bytes):
            c.expect(body == want, f"{address}{path}: {body!r}, expected {want!r}")
        else:
            for piece in want:
                c.expect(piece in body, f"{address}{path}: {piece!r} missing from {body!r}")
        for piece in unwanted:
            c.expect(piece not in body, f"{address}{path}: {piece!r} should not be in {body!r}")

    status, _, _ = get("10.77.0.10", "/cgi-bin/other?SYSTEM_INFO", creds["10.77.0.10"])
    c.expect(status == 404, f"another CGI gave {status}, expected 404")

    # Settings are read back, on the channel they were made on only; a refused request changes nothing.
    enc = ("10.77.0.20", 8080)
    steps = [
        ("/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_CAMERA_NAME=Hall", b"VIDEO_CAMERA_NAME='Hall'\n"),
        ("/cgi-bin/cmd/encoder?CHANNEL=2&VIDEO_CAMERA_NAME", b"VIDEO_CAMERA_NAME='Hall'\n"),
        ("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_CAMERA_NAME", b"VIDEO_CAMERA_NAME='Gate'\n"),
        ("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM=15&BOGUS=1", None),
        ("/cgi-bin/cmd/encoder?CHANNEL=1&VIDEO_FPS_NUM", b"VIDEO_FPS_NUM='30'\n"),
        ("/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG=1,1,0,0,1279,719,70,1,10&MOTION_CONFIG=3,1,5,5,9,9,50,2,20",
         b"MOTION_CONFIG='1,1,0,0,1279,719,70,1,10'\nMOTION_CONFIG='3,1,5,5,9,9,50,2,20'\n"),
        ("/cgi-bin/cmd/encoder?CHANNEL=1&MOTION_CONFIG",
         b"MOTION_CONFIG='1,1,0,0,1279,719,70,1,10'\nMOTION_CONFIG='2,0,0,0,0,0,70,1,10'\n"
         b"MOTION_CONFIG='3,1,5,5,9,9,50,2,20'\n"),
        ("/cgi-bin/cmd/system?DATE_TYPE=1&DATE_MANUAL_TIME=12:30:00", b"DATE_TYPE='1'\nDATE_MANUAL_TIME='12:30:00'\n"),
        ("/cgi-bin/cmd/system?CHANNEL=3&DATE_MANUAL_TIME", b"DATE_MANUAL_TIME='12:30:00'\n"),
    ]
    for path, want in steps:
        status, body, _ = get(enc[0], path, ADMIN, enc[1])
        if want is None:
            c.expect(status == 200 and body.startswith(b"ERROR"), f"{path}: {status} {body!r}, expected ERROR")
        else:
            c.expect(status == 200 and body == want, f"{path}: {status} {body!r}, expected {want!r}")
    c.done("CGI answers and settings")


def check_faults():
    c = Checks()
    info = "/cgi-bin/cmd/system?SYSTEM_INFO"

    # Silent: the connection is taken and the request read, but nothing ever comes back.
    s = socket.create_connection(("10.77.0.30", 80), timeout=2)
    s.sendall(b"GET " + info.encode() + b" HTTP/1.1\r\nHost: 10.77.0.30\r\n\r\n")
    s.settimeout(1.0)
    try:
        data = s.recv(100)
        c.expect(False, f"the silent device answered {data!r}")
    except socket.timeout:
        pass
    finally:
        s.close()

    # Slow: each answer, the challenge as well, leaves 600 ms late.
    started = time.monotonic()
    status, body, _ = get("10.77.0.31", info, ADMIN)
    elapsed = time.monotonic() - started
    c.expect(status == 200 and b"MAC Address = 00:1A:2B:00:00:31" in body, f"slow device: {status} {body[:60]!r}")
    c.expect(elapsed >= 1.2, f"slow device answered the exchange in {elapsed:.3f} s, expected at least 1.2 s")

    # address, expected status, check of the body
    table = [
        ("10.77.0.32", 200, lambda b: b"ERROR" in b and b"MAC Address" not in b),
        ("10.77.0.33", 200, lambda b: b"bad account/password" in b),
        ("10.77.0.34", 200, lambda b: b == b""),
        ("10.77.0.35", 404, lambda b: True),
        ("10.77.0.36", 200, lambda b: len(b) == 3000 and b.startswith(b"Model Name = ")
         and b"MAC Address = 00:1A:2B:00:00:36\n" in b[:2047] and b"ERROR" not in b),
    ]
    for address, want, body_ok in table:
        status, body, _ = get(address, info, ADMIN)
        c.expect(status == want and body_ok(body), f"{address}: {status} {len(body)} bytes {body[:80]!r}")
    # 404 comes before any question of credentials.
    status, headers, _ = request("10.77.0.35", info)
    c.expect(status == 404 and "WWW-Authenticate" not in headers, f"the 404 device asked for credentials: {status}")

    c.expect(connect_result("10.77.0.37") == "refused", "the device without a web server did not refuse")
    c.done("HTTP fault knobs")


def check_presence(lab, port):
    """Discovery: every switched-on device answers, the switched-off one does not, and its address
    is not on the interface. Two devices at one address: the first in the fleet owns HTTP."""
    c = Checks()
    found = port.discover()
    expected = {d["address"] for d in fleet()["devices"] if d["kind"] != "recorder" and d.get("power") != "off"}
    c.expect(set(found) == expected, f"discovery answered from {sorted(found)}, expected {sorted(expected)}")
    c.expect(len(found.get("10.77.0.40", [])) == 2, f"two answers expected from 10.77.0.40: {found.get('10.77.0.40')}")
    c.expect("10.77.0.38/24" not in lab.lan_addresses(), "the switched-off device's address is on the interface")
    status, body, _ = get("10.77.0.40", "/cgi-bin/cmd/system?SYSTEM_INFO&VIDEO_CAMERA_NAME", ADMIN)
    c.expect(status == 200 and b"MAC Address = 00:1A:2B:00:00:40\n" in body and b"'First'" in body,
             f"the shared address was answered by {body!r}")
    c.done("presence and shared address")


def check_reboots(port):
    c = Checks()
    info = "/cgi-bin/cmd/system?SYSTEM_INFO"

    # Save & reboot: the setting made before survives; down for reboot_ms (unreachable: no answer,
    # not even a refusal; silent on discovery), then back with a fresh up time.
    get("10.77.0.50", "/cgi-bin/cmd/encoder?VIDEO_CAMERA_NAME=Kept", ADMIN)
    status, body, _ = get("10.77.0.50", "/cgi-bin/cmd/system?SAVE_REBOOT", ADMIN)
    sent = time.monotonic()
    c.expect(status == 200 and body == b"SAVE_REBOOT='OK'\n", f"SAVE_REBOOT: {status} {body!r}")
    c.expect(wait_until(lambda: connect_result("10.77.0.50") == "no answer", 0.5) is not None,
             "still answering connections 0.5 s after SAVE_REBOOT")
    found = port.discover(0.3)
    c.expect("10.77.0.50" not in found and "10.77.0.10" in found,
             f"while rebooting: discovery answers from 10.77.0.50: {found.get('10.77.0.50')}")
    back = wait_until(lambda: answers("10.77.0.50", info, ADMIN), 5, 0.1)
    back = back and time.monotonic() - sent
    c.expect(back is not None and 1.4 <= back <= 2.5, f"back {back} s after SAVE_REBOOT, expected about 1.5 s")
    status, body, _ = get("10.77.0.50", info + "&VIDEO_CAMERA_NAME", ADMIN)
    c.expect(up_seconds(body) is not None and up_seconds(body) <= 1, f"up time after the reboot: {body!r}")
    c.expect(b"VIDEO_CAMERA_NAME='Kept'\n" in body, f"the setting did not survive save & reboot: {body!r}")
    c.expect("10.77.0.50" in port.discover(0.3), "no discovery answer after the reboot")

    # Reset: settings and credentials back to factory, then a reboot; the network stays.
    own = ("op51", "pw51")
    get("10.77.0.51", "/cgi-bin/cmd/encoder?VIDEO_CAMERA_NAME=Changed", own)
    status, body, _ = get("10.77.0.51", "/cgi-bin/cmd/system?CONFIG_RESET", own)
    c.expect(status == 200 and body == b"CONFIG_RESET='OK'\n", f"CONFIG_RESET: {status} {body!r}")
    c.expect(wait_until(lambda: connect_result("10.77.0.51") == "no answer", 0.5) is not None,
             "no reboot after CONFIG_RESET")
    c.expect(wait_until(lambda: connect_result("10.77.0.51") == "open", 3) is not None, "not back after the reset")
    c.expect(get("10.77.0.51", info, own)[0] == 401, "the old credentials still work after the reset")
    status, body, _ = get("10.77.0.51", "/cgi-bin/cmd/encoder?VIDEO_CAMERA_NAME", FACTORY)
    c.expect(status == 200 and body == b"VIDEO_CAMERA_NAME='Before'\n", f"after the reset: {status} {body!r}")

    # A device that never comes back.
    status, body, _ = get("10.77.0.52", "/cgi-bin/cmd/system?SAVE_REBOOT", ADMIN)
    c.expect(status == 200 and body == b"SAVE_REBOOT='OK'\n", f"SAVE_REBOOT: {status} {body!r}")
    time.sleep(1.5)  # five times its reboot_ms
    c.expect(connect_result("10.77.0.52") == "no answer", "the device that never returns came back")
    c.done("save & reboot, reset")


def check_assignment(lab, port):
    c = Checks()
    gw = "10.77.0.254"

    # Datagrams that are not requests get nothing: a reply-sized one, a bad magic, a wrong length,
    # the discovery request.
    good = assign_request(mac(60), "admin", "pw60", 2, "10.77.0.160", "255.255.255.0", gw)
    for junk in (good + b"\0\0\0\0", b"ZYLa" + good[4:], good[:8] + struct.pack("<I", 216) + good[12:]):
        port.send(junk)
    # A MAC written in other case, and the switched-off device's MAC.
    port.send(assign_request(mac(63).lower(), "admin", "pw63", 2, "10.77.0.163", "255.255.255.0", gw))
    port.send(assign_request(mac(38), "admin", "739154", 2, "10.77.0.138", "255.255.255.0", gw))
    heard = [h for h in port.collect(0.4) if len(h[0]) != 268]
    c.expect(not heard, f"answers to datagrams that no device should take: {[(h[1], h[0][:16]) for h in heard]}")

    # mac, request, expected result, where the device ends up
    cases = [
        (mac(60), good, 0, "10.77.0.160"),
        (mac(61), assign_request(mac(61), "admin", "739154", 1, "10.77.0.99", "255.255.255.0", gw), 0,
         "10.77.0.161"),
        (mac(62), assign_request(mac(62), "admin", "739154", 1, "10.77.0.98", "255.255.255.0", gw), 0,
         "10.77.0.62"),
        (mac(62), assign_request(mac(62), "admin", "739154", 2, "10.77.0.97", "255.0.255.0", gw), 2,
         "10.77.0.62"),
        (mac(63), assign_request(mac(63), "admin", "wrong", 2, "10.77.0.163", "255.255.255.0", gw), 1,
         "10.77.0.63"),
    ]
    for device_mac, datagram, result, _ in cases:
        port.send(datagram)
        replies = [h for h in port.collect(0.25) if len(h[0]) != 268]
        old = f"10.77.0.{int(device_mac[-2:])}"
        want = assign_reply(datagram, device_mac, result)
        if not c.expect(len(replies) == 1, f"{device_mac}: {len(replies)} replies, expected 1: {replies}"):
            continue
        data, source, source_port, destination = replies[0]
        c.expect(data == want, f"{device_mac}: reply\n    {data.hex()}\n  expected\n    {want.hex()}")
        c.expect((source, source_port, destination) == (old, 6005, "255.255.255.255"),
                 f"{device_mac}: reply from {source}:{source_port} to {destination}")

    # The accepted moves happen after assign_delay_ms (300 ms), the others never.
    time.sleep(0.6)
    addresses = lab.lan_addresses()
    for device_mac, _, _, final in cases:
        old = f"10.77.0.{int(device_mac[-2:])}"
        c.expect(f"{final}/24" in addresses, f"{device_mac}: {final} is not on the interface: {addresses}")
        if final != old:
            c.expect(f"{old}/24" not in addresses, f"{device_mac}: the old address {old} is still on the interface")
    status, body, _ = get("10.77.0.160", "/cgi-bin/cmd/system?SYSTEM_INFO", ("admin", "pw60"))
    c.expect(status == 200 and b"MAC Address = 00:1A:2B:00:00:60\n" in body and b"IP Address = 10.77.0.160\n" in body
             and b"Gateway = 10.77.0.254\n" in body, f"at the new address: {status} {body!r}")
    c.expect(get("10.77.0.161", "/cgi-bin/cmd/system?SYSTEM_INFO", ADMIN)[0] == 200, "nothing answers at 10.77.0.161")
    c.expect(get("10.77.0.62", "/cgi-bin/cmd/system?SYSTEM_INFO", ADMIN)[0] == 200, "10.77.0.62 should have stayed")
    found = port.discover()
    for old, new in (("10.77.0.60", "10.77.0.160"), ("10.77.0.61", "10.77.0.161")):
        c.expect(found.get(new) == [new] and old not in found, f"discovery after the move: {old}: "
                 f"{found.get(old)}, {new}: {found.get(new)}")
    c.done("address assignment")


def check_device(devsim_path, workdir):
    with Lab(HOST, 24) as lab:
        sim = Devsim(devsim_path, lab, fleet(), workdir)
        try:
            with InNamespace(lab.host):
                port = Port6005()
                check_presence(lab, port)
                check_authentication(lab)
                check_cgi()
                check_faults()
                check_reboots(port)
                check_assignment(lab, port)
            status = sim.stop()
            if status != 0:
                raise Failure(f"devsim ended with {status} after SIGTERM: {sim.errors()}")
            left = lab.lan_addresses()
            if left:
                raise Failure(f"addresses left on the interface after devsim ended: {left}")
        except BaseException:
            sys.stderr.write(f"devsim stderr (last 60 lines):\n{''.join(sim.errors().splitlines(True)[-60:])}\n")
            raise
        finally:
            sim.kill()


# ---------------------------------------------------------------------------------------------

def check_big(devsim_path, workdir, count):
    devices = []
    for i in range(count):
        devices.append({"kind": "camera", "address": f"10.78.{(i + 2) // 250}.{(i + 2) % 250 + 2}",
                        "netmask": "255.255.0.0", "mac": "02:00:00:%02X:%02X:%02X" % (i >> 16, (i >> 8) & 255, i & 255),
                        "firmware": "R2K-T7Q-K3-V2.1.4", "auth": "digest" if i % 2 else "basic"})
    big = {"devices": devices}
    with Lab("10.78.0.1", 16) as lab:
        sim = Devsim(devsim_path, lab, big, workdir)
        try:
            lab.pin_neighbours(device["address"] for device in devices)
            with InNamespace(lab.host):
                def query(device):
                    started = time.monotonic()
                    status, body, _ = get(device["address"], "/cgi-bin/cmd/system?SYSTEM_INFO", ADMIN, timeout=30)
                    return device, status, body, time.monotonic() - started

                for workers in (count, 64):
                    started = time.monotonic()
                    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
                        results = list(pool.map(query, devices))
                    total = time.monotonic() - started
                    wrong = [(d["address"], s, b[:80]) for d, s, b, _ in results
                             if s != 200 or f"MAC Address = {d['mac']}\n".encode() not in b]
                    if wrong:
                        raise Failure(f"{len(wrong)} of {count} devices did not answer with their own MAC: {wrong[:5]}")
                    times = sorted(t for *_, t in results)
                    print(f"{count} devices, {workers} at a time, each challenge + answer: all in {total:.2f} s; "
                          f"per device median {statistics.median(times) * 1000:.0f} ms, "
                          f"max {times[-1] * 1000:.0f} ms")
            status = sim.stop()
            if status != 0:
                raise Failure(f"devsim ended with {status} after SIGTERM: {sim.errors()[-2000:]}")
        except BaseException:
            sys.stderr.write(f"devsim stderr (last 30 lines):\n{''.join(sim.errors().splitlines(True)[-30:])}\n")
            raise
        finally:
            sim.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--devsim", required=True)
    parser.add_argument("--big", type=int, default=0)
    args = parser.parse_args()
    if os.geteuid() != 0 or not shutil.which("ip") or not shutil.which("curl"):
        print("skipped: needs root, iproute2 and curl")
        return 77

    # A test runner's SIGTERM must still remove the namespaces.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    remove_stale_namespaces()
    workdir = tempfile.mkdtemp(prefix="devsim-test-")
    try:
        if args.big:
            check_big(args.devsim, workdir, args.big)
        else:
            check_device(args.devsim, workdir)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
