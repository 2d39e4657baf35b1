#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora, tests/fuzz/corpus/<target>/.

Messages are laid out by the D-Bus wire format, byte for byte; the window
lists have the shape the file manager sends (window object paths, file and
other URIs, escapes, several tabs per window). Beside them, kept as they
came: messages captured with `dbus-monitor --binary` on a private bus from
dbus-daemon and from Nautilus answering Properties.Get of
OpenWindowsWithLocations (the *-captured seeds, which this script reads and
never writes). Run it again after changing a seed; a crash found later goes
into the corpus by hand, named after what it found.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BUS = "org.freedesktop.DBus"
OWNER = ":1.9"


class Wire:
    def __init__(self, big=False):
        self.big = big
        self.data = bytearray()

    def pad(self, n):
        while len(self.data) % n:
            self.data.append(0)

    def byte(self, v):
        self.data.append(v)

    def u32(self, v):
        self.pad(4)
        self.data += struct.pack(">I" if self.big else "<I", v)

    def string(self, s):
        b = s.encode() if isinstance(s, str) else s
        self.u32(len(b))
        self.data += b + b"\0"

    def signature(self, s):
        self.byte(len(s))
        self.data += s.encode() + b"\0"


def message(kind, serial, fields, body=b"", big=False):
    """fields: (code, type, value) with type s, o, g or u."""
    w = Wire(big)
    w.data += b"B" if big else b"l"
    w.byte(kind)
    w.byte(0)
    w.byte(1)
    w.u32(len(body))
    w.u32(serial)
    w.u32(0)
    for code, typ, value in fields:
        w.pad(8)
        w.byte(code)
        w.signature(typ)
        if typ == "u":
            w.u32(value)
        elif typ == "g":
            w.signature(value)
        else:
            w.string(value)
    fields_length = len(w.data) - 16
    w.data[12:16] = struct.pack(">I" if big else "<I", fields_length)
    w.pad(8)
    return bytes(w.data) + body


def windows_body(windows, big=False):
    w = Wire(big)
    w.signature("a{sas}")
    w.u32(0)
    length_at = len(w.data) - 4
    w.pad(8)
    start = len(w.data)
    for window, locations in windows:
        w.pad(8)
        w.string(window)
        w.u32(0)
        inner_at = len(w.data) - 4
        inner_start = len(w.data)
        for location in locations:
            w.string(location)
        w.data[inner_at:inner_at + 4] = struct.pack(">I" if big else "<I", len(w.data) - inner_start)
    w.data[length_at:length_at + 4] = struct.pack(">I" if big else "<I", len(w.data) - start)
    return bytes(w.data)


def reply(reply_serial, body, signature, sender=OWNER, big=False, serial=9):
    fields = [(5, "u", reply_serial), (7, "s", sender)]
    if signature:
        fields.append((8, "g", signature))
    return message(2, serial, fields, body, big)


def error(reply_serial, name, sender=OWNER, text=None):
    body = b""
    fields = [(4, "s", name), (5, "u", reply_serial), (7, "s", sender)]
    if text is not None:
        w = Wire()
        w.string(text)
        body = bytes(w.data)
        fields.append((8, "g", "s"))
    return message(3, 10, fields, body)


def one_string(text):
    w = Wire()
    w.string(text)
    return bytes(w.data)


def name_acquired():
    return message(4, 2, [(1, "o", "/org/freedesktop/DBus"), (2, "s", BUS), (3, "s", "NameAcquired"),
                          (7, "s", BUS), (8, "g", "s")], one_string(":1.7"))


def name_owner_changed(old, new, sender=BUS):
    w = Wire()
    for text in ("org.freedesktop.FileManager1", old, new):
        w.string(text)
    return message(4, 8, [(1, "o", "/org/freedesktop/DBus"), (2, "s", BUS), (3, "s", "NameOwnerChanged"),
                          (7, "s", sender), (8, "g", "sss")], bytes(w.data))


NAUTILUS_WINDOWS = [
    ("/org/gnome/Nautilus/window/3", ["file:///home/u/Projects/tovelin", "file:///home/u/Downloads"]),
    ("/org/gnome/Nautilus/window/2", ["file:///home/u/Pictures/2026%20Summer", "trash:///",
                                      "sftp://host.example/srv/www"]),
    ("/org/gnome/Nautilus/window/1", ["file:///media/u/USB%20DISK/caf%C3%A9", "recent:///"]),
]


def write_windows(w, windows):
    w.u32(0)
    length_at = len(w.data) - 4
    w.pad(8)
    start = len(w.data)
    for window, locations in windows:
        w.pad(8)
        w.string(window)
        w.u32(0)
        inner_at = len(w.data) - 4
        inner_start = len(w.data)
        for location in locations:
            w.string(location)
        w.data[inner_at:inner_at + 4] = struct.pack(">I" if w.big else "<I", len(w.data) - inner_start)
    w.data[length_at:length_at + 4] = struct.pack(">I" if w.big else "<I", len(w.data) - start)


def extension_properties(windows, front, big=False):
    """The extension module's answer to GetAll: a{sv} with both properties."""
    w = Wire(big)
    w.u32(0)
    length_at = len(w.data) - 4
    w.pad(8)
    start = len(w.data)
    w.pad(8)
    w.string("OpenWindowsWithLocations")
    w.signature("a{sas}")
    write_windows(w, windows)
    w.pad(8)
    w.string("FrontWindow")
    w.signature("s")
    w.string(front)
    w.data[length_at:length_at + 4] = struct.pack(">I" if big else "<I", len(w.data) - start)
    return reply(3, bytes(w.data), "a{sv}", OWNER, big)


def properties_changed(windows):
    """Nautilus's announcement of a new window list: sa{sv}as."""
    w = Wire()
    w.string("org.freedesktop.FileManager1")
    w.u32(0)
    length_at = len(w.data) - 4
    w.pad(8)
    start = len(w.data)
    w.pad(8)
    w.string("OpenWindowsWithLocations")
    w.signature("a{sas}")
    write_windows(w, windows)
    w.data[length_at:length_at + 4] = struct.pack("<I", len(w.data) - start)
    w.u32(0)
    return message(4, 14, [(1, "o", "/org/freedesktop/FileManager1"), (2, "s", "org.freedesktop.DBus.Properties"),
                           (3, "s", "PropertiesChanged"), (7, "s", OWNER), (8, "g", "sa{sv}as")], bytes(w.data))


def focus_changed(uri):
    w = Wire()
    for text in (uri, "inode/directory", "Projects"):
        w.string(text)
    return message(4, 12, [(1, "o", "/SLC"), (2, "s", "org.kde.ActivityManager.SLC"), (3, "s", "focusChanged"),
                           (7, "s", ":1.4"), (8, "g", "sss")], bytes(w.data))


def window_list(windows, big=False, serial=3, sender=OWNER):
    return reply(serial, windows_body(windows, big), "v", sender, big)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def chunks(*parts, size=None):
    out = bytearray()
    for part in parts:
        step = size or 255
        for at in range(0, len(part), step):
            piece = part[at:at + step]
            out.append(len(piece))
            out += piece
    return bytes(out)


def main():
    # Whole messages.
    write("dbus_message", "windows-nautilus", window_list(NAUTILUS_WINDOWS))
    write("dbus_message", "windows-nautilus-big-endian", window_list(NAUTILUS_WINDOWS, big=True))
    write("dbus_message", "windows-none", window_list([]))
    write("dbus_message", "windows-one-empty", window_list([("/org/gnome/Nautilus/window/1", [])]))
    write("dbus_message", "windows-same-folder-twice",
          window_list([("/w/2", ["file:///home/u", "file:///home/u/"]), ("/w/1", ["file://localhost/home/u"])]))
    # One window more than anyone keeps open: refused, and it lets the fuzzer
    # make inputs as long as that.
    write("dbus_message", "windows-past-the-cap", window_list([("/w/%d" % n, []) for n in range(1025)]))
    write("dbus_message", "error-access-denied",
          error(3, "org.freedesktop.DBus.Error.AccessDenied", text="Rejected send message"))
    write("dbus_message", "error-unknown-property",
          error(3, "org.freedesktop.DBus.Error.InvalidArgs", text="No such property"))
    write("dbus_message", "signal-name-acquired", name_acquired())
    extension_windows = [("/io/github/tovelin/Tovelin/FileManagerWindows/window/%d" % n, locations)
                         for n, (_, locations) in enumerate(NAUTILUS_WINDOWS, start=1)]
    write("dbus_message", "extension-windows",
          extension_properties(extension_windows, extension_windows[1][0]))
    write("dbus_message", "extension-windows-big-endian",
          extension_properties(extension_windows, "", big=True))
    write("dbus_message", "focused-resource", reply(3, one_string("file:///home/u/Projects"), "s"))
    write("dbus_message", "focus-changed", focus_changed("file:///home/u/Projects"))
    write("dbus_message", "windows-changed", properties_changed(NAUTILUS_WINDOWS))

    write("dbus_message", "reply-name-owner", reply(2, one_string(OWNER), "s", BUS))
    write("dbus_message", "reply-variant-string", reply(3, b"\x01s\0\0" + one_string("x"), "v"))
    write("dbus_message", "unknown-header-field",
          message(2, 9, [(5, "u", 3), (7, "s", OWNER), (42, "g", "a{sv}"), (8, "g", "v")],
                  windows_body(NAUTILUS_WINDOWS[:1])))

    # The login and the call's reply, as the bus sends them.
    ok = b"OK 0123456789abcdef0123456789abcdef\r\n"
    hello = reply(1, one_string(":1.7"), "s", BUS, serial=1)
    owner = reply(2, one_string(OWNER), "s", BUS, serial=3)
    windows = window_list(NAUTILUS_WINDOWS)
    write("dbus_exchange", "whole-chunks", b"\0" + chunks(ok, hello, name_acquired(), owner, windows))
    write("dbus_exchange", "split-small", b"\0" + chunks(ok + hello + name_acquired() + owner + windows, size=7))
    write("dbus_exchange", "one-piece", b"\0" + chunks(ok + hello + owner + windows))
    # Several messages in one read, and a message begun in one read and ended in the next.
    write("dbus_exchange", "owner-and-reply-together", b"\0" + chunks(ok, hello, owner + name_acquired() + windows))
    write("dbus_exchange", "reply-begun-with-the-owner",
          b"\0" + chunks(ok, hello + owner + windows[:24], windows[24:]))
    write("dbus_exchange", "forged-first",
          b"\0" + chunks(ok, hello, owner, window_list([("/w/6", ["file:///elsewhere"])], sender=":1.66"), windows))
    write("dbus_exchange", "no-owner",
          b"\0" + chunks(ok, hello, error(2, "org.freedesktop.DBus.Error.NameHasNoOwner", BUS),
                         error(3, "org.freedesktop.DBus.Error.ServiceUnknown", BUS)))
    write("dbus_exchange", "access-denied",
          b"\0" + chunks(ok, hello, owner, error(3, "org.freedesktop.DBus.Error.AccessDenied")))
    # The owner's news during the call: the new owner's reply counts, news from a peer does not.
    write("dbus_exchange", "owner-changed-during-the-call",
          b"\0" + chunks(ok, hello, owner, name_owner_changed(OWNER, ":1.10"),
                         window_list(NAUTILUS_WINDOWS, sender=":1.10"), reply(4, b"", "", BUS, serial=10)))
    write("dbus_exchange", "owner-news-forged",
          b"\0" + chunks(ok, hello, owner, name_owner_changed(OWNER, ":1.66", sender=":1.66"),
                         window_list([("/w/6", ["file:///elsewhere"])], sender=":1.66"), windows))
    write("dbus_exchange", "rejected", b"\0" + chunks(b"REJECTED EXTERNAL\r\n"))
    write("dbus_exchange", "hello-refused",
          b"\0" + chunks(ok, error(1, "org.freedesktop.DBus.Error.LimitsExceeded", BUS)))
    write("dbus_exchange", "cut-short", b"\0" + chunks(ok, hello, owner, windows[:40]))
    write("dbus_exchange", "kept-open-no-reply", b"\x01" + chunks(ok, hello, owner))
    # Nautilus's own reply answers serial 3 as :1.0, as the call here is numbered.
    with open(os.path.join(HERE, "corpus", "dbus_message", "nautilus-reply-captured"), "rb") as captured:
        nautilus = captured.read()
    write("dbus_exchange", "nautilus-reply",
          b"\0" + chunks(ok, hello, name_acquired(), reply(2, one_string(":1.0"), "s", BUS, serial=3), nautilus))

    # Bus addresses.
    for name, text in [
        ("path", "unix:path=/run/user/1000/bus"),
        ("abstract-guid", "unix:abstract=/tmp/dbus-AbCdEf,guid=0123456789abcdef0123456789abcdef"),
        ("alternatives", "tcp:host=localhost,port=1234;unix:path=/a%20b;unix:abstract=c"),
        ("escapes", "unix:path=%2frun%2Fuser%2F1000%2Fbus"),
        ("tmpdir", "unix:tmpdir=/tmp"),
        ("two-places", "unix:path=/a,abstract=b"),
        ("autolaunch", "autolaunch:"),
        ("empty-value", "unix:path="),
    ]:
        write("dbus_address", name, text.encode())

    # Location URIs.
    for name, text in [
        ("plain", "file:///home/u/a"), ("root", "file:///"), ("space", "file:///a%20b"),
        ("utf8-escaped", "file:///%C3%A9t%c3%a9"), ("utf8-raw", "file:///\u00e9t\u00e9 \u4e2d"),
        ("latin1", "file:///home/u/caf%E9"), ("localhost", "file://localhost/a%20b"),
        ("capitals", "FILE:///a"), ("one-slash", "file:/a"), ("host", "file://elsewhere/a"),
        ("dots", "file:///a/./b/../c//d/"), ("double-slash", "file:////a"), ("trash", "trash:///"),
        ("sftp", "sftp://host/a"), ("hash", "file:///a#b"), ("escaped-slash", "file:///a%2Fb"),
        ("escaped-nul", "file:///a%00b"), ("broken-escape", "file:///a%2"),
        ("escaped-dots", "file:///tmp/%2e%2e/etc"), ("half-escaped-dots", "file:///tmp/.%2E/%2e"),
    ]:
        write("file_uri", name, text.encode())

    # Last-folder files.
    for name, data in [
        ("path", b"/home/u/Projects\n"), ("spaces-around", b"  /home/u/a b\t\n\n"), ("crlf", b"/a\r\n"),
        ("two-lines", b"/a\n/b\n"), ("utf8", "/home/u/caf\u00e9 \u6587\u4ef6\n".encode()),
        ("byte-order-mark", b"\xef\xbb\xbf/a\n"), ("latin1", b"/home/u/caf\xe9\n"),
        ("nul-inside", b"/a/B\0/nonexistent\n"), ("unicode-spaces", "\u3000/a\u2028\u0085\n".encode()),
        ("only-blank", b" \n\r\n\t"), ("empty", b""),
    ]:
        write("store", name, data)

    # GetProperty replies as libxcb hands them over (this machine's byte
    # order, little-endian), after one byte that bounds the items asked for.
    def property_reply(format, type, value, items=None, bytes_after=0):
        value += b"\0" * (-len(value) % 4)
        if items is None:
            items = len(value) * 8 // format if format else 0
        return struct.pack("<BBHIIII12x", 1, format, 7, len(value) // 4, type, bytes_after, items) + value

    window, atom, utf8 = 33, 4, 301
    for name, data in [
        ("stacking", b"\x20" + property_reply(32, window, struct.pack("<3I", 0x600001, 0x800003, 0x600010))),
        ("active", b"\x01" + property_reply(32, window, struct.pack("<I", 0x600010))),
        ("object-path", b"\x00" + property_reply(8, utf8, b"/org/gnome/Nautilus/window/2", items=28)),
        ("bus-name", b"\x00" + property_reply(8, utf8, b":1.42", items=5)),
        ("states", b"\x20" + property_reply(32, atom, struct.pack("<2I", 310, 311))),
        ("absent", b"\x01" + property_reply(0, 0, b"")),
        ("left-unread", b"\x00" + property_reply(8, utf8, b"/w/1", items=4, bytes_after=12)),
        ("claims-more", b"\x20" + property_reply(32, window, struct.pack("<I", 5), items=1000)),
        ("error", b"\x01" + b"\0\x03" + b"\0" * 30),
    ]:
        write("x11_property", name, data)

    # Two texts, split at 0xFF.
    for name, data in [
        ("precomposed-and-combining", "/caf\u00e9".encode() + b"\xff" + "/cafe\u0301".encode()),
        ("hangul", "\ud55c".encode() + b"\xff" + "\u1112\u1161\u11ab".encode()),
        ("marks-reordered", "a\u0323\u0307".encode() + b"\xff" + "a\u0307\u0323".encode()),
        ("ligature-is-not-equal", "\ufb01".encode() + b"\xff" + b"fi"),
        ("white-space-ends", " \t\u00a0/a b\u2029\u3000".encode() + b"\xff" + b"/a b"),
        ("invalid", b"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff\xe2\x80"),
        ("space-after-bad-lead", b"\xf0\xe2\x80\xa8\xff\xe2\x80\xa8\x80"),
    ]:
        write("text", name, data)


if __name__ == "__main__":
    main()
