"""The sample installation the shop servers' scripts start from: made by kezsample with its
HTTP port left to the system, the servers registered in its hive and the parts catalog's
library registered beside them."""

import os
import subprocess


def sample_installation(install, kezsample, servers, kezregsvr, catalog):
    """Makes the installation in the folder and answers the environment its programs run in."""
    subprocess.run([kezsample, install], check=True, stdout=subprocess.DEVNULL)
    ini = os.path.join(install, "kez.ini")
    with open(ini, "rb") as f:
        text = f.read().replace(b"HTTPPort=56134", b"HTTPPort=0")
    with open(ini, "wb") as f:
        f.write(text)
    env = dict(os.environ,
               KEZ_REGISTRY=os.path.join(install, "registry.reg"),
               KEZ_WINDIR=os.path.join(install, "windows"))
    for program in servers:
        subprocess.run([program, "-RegServer"], check=True, env=env)
    subprocess.run([kezregsvr, catalog], check=True, env=env, stdout=subprocess.DEVNULL)
    return env
