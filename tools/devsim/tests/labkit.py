"""What devsim's integration tests share: a pair of private namespaces joined by a veth pair, a way
into one of them for this process, and devsim started inside the LAN side.

Namespaces are named "dvs<pid>-h" and "dvs<pid>-l"; remove_stale_namespaces() removes those of
test runs that were killed outright.
"""

import ctypes
import json
import os
import re
import signal
import subprocess
import time

CLONE_NEWNET = 0x40000000


class Failure(Exception):
    pass


def run(*args, check=True):
    result = subprocess.run(list(args), capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)}: {result.stderr.strip()}")
    return result


class Lab:
    """A host side and a LAN side joined by a veth pair ("veth-h", "veth-l"), both private
    namespaces. The host side gets host_address/host_prefix."""

    def __init__(self, host_address, host_prefix):
        tag = f"dvs{os.getpid()}"
        self.host = f"{tag}-h"
        self.lan = f"{tag}-l"
        self.host_address = host_address
        self.host_prefix = host_prefix
        self.created = []

    def __enter__(self):
        try:
            for name in (self.host, self.lan):
                run("ip", "netns", "add", name)
                self.created.append(name)
            run("ip", "-n", self.host, "link", "add", "veth-h", "type", "veth", "peer", "name", "veth-l",
                "netns", self.lan)
            run("ip", "-n", self.host, "addr", "add", f"{self.host_address}/{self.host_prefix}", "dev", "veth-h")
            for name, dev in ((self.host, "veth-h"), (self.lan, "veth-l")):
                run("ip", "-n", name, "link", "set", "lo", "up")
                run("ip", "-n", name, "link", "set", dev, "up")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for name in reversed(self.created):
            run("ip", "netns", "del", name, check=False)

    def pin_neighbours(self, addresses):
        """Permanent neighbour entries on the host side for LAN addresses. A thousand addresses
        resolved at once fill the kernel's neighbour table, whose limits every namespace shares
        (1024 entries by default): its overflow drops SYNs until a connect times out. Permanent
        entries stay out of that count."""
        link = run("ip", "-n", self.lan, "-o", "link", "show", "dev", "veth-l").stdout
        mac = re.search(r"link/ether ([0-9a-f:]{17})", link).group(1)
        commands = "".join(f"neigh replace {address} lladdr {mac} dev veth-h nud permanent\n"
                           for address in addresses)
        result = subprocess.run(["ip", "-n", self.host, "-batch", "-"], input=commands, capture_output=True,
                                text=True)
        if result.returncode != 0:
            raise Failure(f"ip -batch neigh: {result.stderr.strip()}")

    def lan_addresses(self):
        """The IPv4 addresses on the LAN side's interface, as "a.b.c.d/p" texts."""
        listing = run("ip", "-n", self.lan, "-4", "-o", "addr", "show", "dev", "veth-l").stdout
        return sorted(line.split()[3] for line in listing.splitlines())


class InNamespace:
    """Moves this thread (the only one) into a named namespace and back. Sockets made inside stay
    in that namespace."""

    def __init__(self, name):
        self.name = name
        self.libc = ctypes.CDLL(None, use_errno=True)

    def __enter__(self):
        self.home = os.open("/proc/self/ns/net", os.O_RDONLY)
        target = os.open(f"/run/netns/{self.name}", os.O_RDONLY)
        try:
            if self.libc.setns(target, CLONE_NEWNET) != 0:
                raise Failure(f"setns {self.name}: {os.strerror(ctypes.get_errno())}")
        finally:
            os.close(target)
        return self

    def __exit__(self, *exc):
        self.libc.setns(self.home, CLONE_NEWNET)
        os.close(self.home)


def end_with_parent():
    """In the child before exec: SIGTERM when this test dies, even by SIGKILL (a CTest time-out)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def remove_stale_namespaces():
    """Namespaces an earlier run of a test left behind when it was killed outright."""
    listing = run("ip", "netns", "list", check=False).stdout
    for line in listing.splitlines():
        match = re.fullmatch(r"(dvs(\d+)-[hl])", line.split()[0] if line.split() else "")
        if match and not os.path.exists(f"/proc/{match.group(2)}"):
            run("ip", "netns", "del", match.group(1), check=False)


class Devsim:
    """devsim running in the lab's LAN side with the given fleet, ready when constructed."""

    def __init__(self, devsim, lab, fleet, workdir):
        self.fleet_path = os.path.join(workdir, "fleet.json")
        with open(self.fleet_path, "w") as f:
            json.dump(fleet, f, indent=1)
        self.ready = os.path.join(workdir, "ready")
        self.stdout = open(os.path.join(workdir, "stdout"), "w+")
        self.stderr = open(os.path.join(workdir, "stderr"), "w+")
        started = time.monotonic()
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", lab.lan, devsim, "--fleet", self.fleet_path, "--ready-file", self.ready,
             "--verbose"], stdout=self.stdout, stderr=self.stderr, preexec_fn=end_with_parent)
        while not os.path.exists(self.ready):
            if self.process.poll() is not None:
                raise Failure(f"devsim ended with {self.process.returncode} before it was ready: {self.errors()}")
            if time.monotonic() - started > 20:
                self.kill()
                raise Failure(f"devsim not ready after 20 s: {self.errors()}")
            time.sleep(0.005)
        self.start_seconds = time.monotonic() - started
        with open(self.ready) as f:
            count = f.read()
        if count != f"{len(fleet['devices'])}\n":
            raise Failure(f"ready file holds {count!r}, expected the device count {len(fleet['devices'])}")

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def output(self):
        self.stdout.seek(0)
        return self.stdout.read()

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("devsim did not end within 10 s of SIGTERM")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
