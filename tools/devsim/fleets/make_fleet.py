#!/usr/bin/env python3
"""Writes a large devsim fleet to standard output, the same for the same arguments.

  make_fleet.py --count 1000 > /tmp/fleet-1000.json
  make_fleet.py --count 5000 --network 10.80.0.0/16 --spread-ms 500 --unicast-every 3 > big.json

Devices get consecutive host addresses in --network, skipping --skip (the tool's side of the
lab, by default the network's first host). Every --encoder-every-th device is a 4-channel
encoder, every --recorder-every-th a recorder (XNR and ENR in turn), every --other-subnet-every-th
device sits in a /24 of 172.16.0.0/12 instead, every --unicast-every-th answers by unicast, every
--silent-every-th never answers discovery (0 turns a kind off). The rest are cameras.
"""

import argparse
import ipaddress
import json
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--network", default="10.78.0.0/16")
    parser.add_argument("--skip", action="append", default=None,
                        help="an address no device may take (repeatable); default: the network's first host")
    parser.add_argument("--encoder-every", type=int, default=20)
    parser.add_argument("--recorder-every", type=int, default=25)
    parser.add_argument("--other-subnet-every", type=int, default=50)
    parser.add_argument("--unicast-every", type=int, default=0)
    parser.add_argument("--silent-every", type=int, default=0)
    parser.add_argument("--spread-ms", type=int, default=0, help="fleet-wide answer_spread_ms")
    parser.add_argument("--spread", choices=("even", "random"), default="even")
    args = parser.parse_args()

    network = ipaddress.ip_network(args.network)
    skip = {ipaddress.ip_address(a) for a in args.skip} if args.skip else {next(network.hosts())}
    hosts = (h for h in network.hosts() if h not in skip)

    def every(n, i):
        return n > 0 and i % n == n - 1

    devices = []
    for i in range(args.count):
        mac = "02:D5:%02X:%02X:%02X:%02X" % ((i >> 24) & 0xFF, (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF)
        device = {"mac": mac}
        if every(args.other_subnet_every, i):
            n = i // args.other_subnet_every
            device.update(address=f"172.{16 + n // (254 * 256) % 16}.{n // 254 % 256}.{n % 254 + 1}",
                          netmask="255.255.255.0")
        else:
            try:
                device.update(address=str(next(hosts)), netmask=str(network.netmask))
            except StopIteration:
                sys.exit(f"make_fleet: {args.network} has too few addresses for {args.count} devices")

        if every(args.encoder_every, i):
            device.update(kind="encoder", firmware="R5K-110-K3-V3.0.2", model="ENC-4", channels=4,
                          serial1=f"E{i % 10000:04d}", serial2=f"E{i:08d}",
                          multicast=f"239.{(i >> 14) & 0xFF}.{(i >> 6) & 0xFF}.{(i & 0x3F) * 4 + 1}")
        elif every(args.recorder_every, i):
            device.update(kind="recorder", firmware="NR-K3-V1.2.0", model="XNR-8", serial=f"N{i:08d}",
                          name=f"Recorder {i}")
            if (i // args.recorder_every) % 2:
                device.update(root="ENR", model="ENR-16")
        else:
            device.update(kind="camera", firmware="R2K-T7Q-K3-V2.1.4", model="CAM-2000",
                          serial1=f"C{i % 10000:04d}", serial2=f"C{i:08d}", name=f"Camera {i}",
                          multicast=f"239.{(i >> 16) & 0xFF}.{(i >> 8) & 0xFF}.{i & 0xFF}")
        if every(args.unicast_every, i):
            device["answer"] = "unicast"
        if every(args.silent_every, i):
            device["discovery"] = False
        devices.append(device)

    fleet = {}
    if args.spread_ms:
        fleet.update(answer_spread_ms=args.spread_ms, answer_spread=args.spread)
    fleet["devices"] = devices
    json.dump(fleet, sys.stdout, indent=None, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
