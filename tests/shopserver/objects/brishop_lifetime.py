#!/usr/bin/env python3
"""BRiShop started by COM ends once no client uses it, however its clients come and go: three
shop systems of its three ProgIDs started at the same moment, and a shop system killed with
SIGTERM while a slow supplier answers BRiShop for it, leave no BRiShop running.

Usage: brishop_lifetime.py KEZSAMPLE BRISHOP VEHICLESERVER KEZSHOP KEZREGSVR PENNICORCATALOG
       KEZSUPPLIER
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # nothing is written beside the sources
from shop_sample import sample_installation  # noqa: E402

KEZSAMPLE, BRISHOP, VEHICLESERVER, KEZSHOP, KEZREGSVR, PENNICOR, KEZSUPPLIER = sys.argv[1:8]
PROGIDS = ["KIV.rUvirRepairServer", "KIV.rUvirPartsServer", "QSCommercial.rUvirPartsServer"]


def servers(runtime):
    """The BRiShop processes listening in a COM runtime folder (a socket is named by its
    process)."""
    found = set()
    for name in os.listdir(runtime):
        pid = name.split("-")[0]
        try:
            with open("/proc/%s/comm" % pid) as comm:
                if pid.isdigit() and comm.read().strip() == "brishop":
                    found.add(int(pid))
        except OSError:
            pass
    return found


class BrishopLifetime(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="kez-brishop-lifetime-")
        cls.install = os.path.join(cls.root, "install")
        cls.env = sample_installation(cls.install, KEZSAMPLE, (BRISHOP, VEHICLESERVER),
                                      KEZREGSVR, PENNICOR)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def runtime(self, name):
        folder = os.path.join(self.root, name)
        os.mkdir(folder, 0o700)
        return folder

    def assertNoServerLeft(self, runtime, within):
        """No BRiShop listens in the folder once `within` seconds have passed; those left are
        ended."""
        deadline = time.monotonic() + within
        while servers(runtime) and time.monotonic() < deadline:
            time.sleep(0.2)
        left = servers(runtime)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        self.assertEqual(left, set(), "BRiShop left running")

    def test_three_clients_of_the_three_progids_at_once(self):
        runtime = self.runtime("com-three")
        env = dict(self.env, KEZ_COM_RUNTIME_DIR=runtime)
        walkers = [subprocess.Popen([KEZSHOP, "--progid", progid, "walk", "--car", "1068",
                                     "--steps", "1"], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
                   for progid in PROGIDS]
        for walker in walkers:
            out, _ = walker.communicate(timeout=60)
            self.assertEqual(walker.returncode, 0, out)
        # Servers started for a client that another server answered first end too, within the
        # five seconds a server waits for its first client.
        self.assertNoServerLeft(runtime, 10)

    def test_a_client_killed_while_a_slow_supplier_answers(self):
        runtime = self.runtime("com-killed")
        hive = os.path.join(self.root, "slow-supplier.reg")
        shutil.copy(self.env["KEZ_REGISTRY"], hive)
        env = dict(self.env, KEZ_COM_RUNTIME_DIR=runtime, KEZ_REGISTRY=hive)
        subprocess.run([KEZSUPPLIER, "-RegServer", "--catalog",
                        os.path.join(self.install, "catalog", "supplier.txt"), "--delay", "6000"],
                       check=True, env=env)
        walker = subprocess.Popen([KEZSHOP, "--progid", "QSCommercial.rUvirPartsServer", "walk",
                                   "--car", "1068", "--steps", "3"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # BRiShop asks the supplier one question after another, each answered in 6 s.
        time.sleep(8)
        self.assertTrue(servers(runtime), "no BRiShop started")
        self.assertIsNone(walker.poll(), "the walk ended before it was killed")
        walker.send_signal(signal.SIGTERM)
        walker.wait()
        self.assertNoServerLeft(runtime, 5)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
