#!/usr/bin/env python3
"""An independent reader of the storage's binary component stream.

Prints one JSON object: the storage's class, its properties, its fields (class and properties) and its records
(each value as [tag, value]). Written from the format's description alone, to check what the program writes.
"""
import json
import struct
import sys

TAGS = ["Null", "List", "Int8", "Int16", "Int32", "Extended", "String", "Ident", "False", "True", "Binary", "Set",
        "LString", "Nil", "Collection", "Single", "Currency", "Date", "WString", "Int64", "UTF8String", "Double"]


class Stream:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def byte(self):
        return self.take(1)[0]

    def peek(self):
        return self.data[self.pos]

    def short_str(self):
        return self.take(self.byte()).decode("latin-1")

    def value(self):
        tag = TAGS[self.byte()]
        if tag in ("Null", "Nil"):
            return [tag, None]
        if tag == "False":
            return [tag, False]
        if tag == "True":
            return [tag, True]
        if tag in ("Int8", "Int16", "Int32", "Int64"):
            fmt = {"Int8": "<b", "Int16": "<h", "Int32": "<i", "Int64": "<q"}[tag]
            return [tag, struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]]
        if tag == "Extended":
            raw = self.take(10)
            mant = int.from_bytes(raw[:8], "little")
            se = int.from_bytes(raw[8:], "little")
            sign, exp = (-1 if se & 0x8000 else 1), se & 0x7FFF
            return [tag, 0.0 if mant == 0 and exp == 0 else sign * mant * 2.0 ** (exp - 16383 - 63)]
        if tag == "Double" or tag == "Date":
            return [tag, struct.unpack("<d", self.take(8))[0]]
        if tag == "Single":
            return [tag, struct.unpack("<f", self.take(4))[0]]
        if tag == "Currency":
            return [tag, struct.unpack("<q", self.take(8))[0] / 10000]
        if tag in ("String", "Ident"):
            return [tag, self.short_str()]
        if tag == "LString":
            return [tag, self.take(struct.unpack("<I", self.take(4))[0]).decode("latin-1")]
        if tag == "UTF8String":
            return [tag, self.take(struct.unpack("<I", self.take(4))[0]).decode("utf-8")]
        if tag == "WString":
            return [tag, self.take(2 * struct.unpack("<I", self.take(4))[0]).decode("utf-16-le")]
        if tag == "Binary":
            return [tag, list(self.take(struct.unpack("<I", self.take(4))[0]))]
        if tag == "List":
            items = []
            while self.peek() != 0:
                items.append(self.value())
            self.byte()
            return [tag, items]
        raise ValueError("unexpected value tag %s at %d" % (tag, self.pos - 1))

    def component(self):
        if self.peek() & 0xF0 == 0xF0:
            flags = self.byte() & 0x0F
            if flags & 2:  # child position follows
                self.value()
        cls, name = self.short_str(), self.short_str()
        props = {}
        while self.peek() != 0:
            key = self.short_str()
            props[key] = self.value()
        self.byte()
        children = []
        while self.peek() != 0:
            children.append(self.component())
        self.byte()
        return {"class": cls, "name": name, "props": props, "children": children}


def main():
    s = Stream(open(sys.argv[1], "rb").read())
    if s.take(4) != b"TPF0":
        raise ValueError("no signature")
    root = s.component()
    if s.pos != len(s.data):
        raise ValueError("trailing bytes")
    out = {"class": root["class"], "props": {k: v for k, v in root["props"].items() if k != "Data"}}
    for child in root["children"]:
        if child["class"] == "TMTDataStructEh":
            out["fields"] = [{"class": f["class"], "name": f["name"], "props": f["props"]} for f in child["children"]]
        elif child["class"] == "TRecordsListEh":
            data = child["props"].get("Data", ["List", []])
            out["records"] = [rec[1] for rec in data[1]]
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
