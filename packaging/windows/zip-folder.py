"""Writes the portable zip from CPack's staged folder with nothing of the builder's account or file
system in it: the members sorted, each with the build's one time (SOURCE_DATE_EPOCH, as a UTC
date and time, since the zip's DOS fields hold local time), one mode for every file, and no
extra fields (Info-ZIP's Unix owner and time fields, which others' zip tools write).

    zip-folder.py ZIP FOLDER MEMBER...

Each MEMBER is a path relative to FOLDER, stored under that name.
"""

import os
import shutil
import sys
import time
import zipfile

# A plain file, read and written by everyone who unpacks it on Linux; Windows reads no mode.
MODE = 0o100644


def main():
    target, folder, members = sys.argv[1], sys.argv[2], sys.argv[3:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    when = time.gmtime(max(epoch, 315532800))[:6]  # the zip's dates begin in 1980
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in sorted(members, key=lambda member: member.encode()):
            info = zipfile.ZipInfo(name, date_time=when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode is read
            info.external_attr = MODE << 16
            with open(os.path.join(folder, name), "rb") as source, \
                    archive.open(info, "w") as member:
                shutil.copyfileobj(source, member, 1 << 20)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
