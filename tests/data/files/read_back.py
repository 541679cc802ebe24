# Reads one of our files independently and prints what it holds as JSON.
# argv: path, form (xml | csv | txt), [csv delimiter]
import csv, io, json, sys
import xml.etree.ElementTree as ET

path, form = sys.argv[1], sys.argv[2]
raw = open(path, "rb").read()
if form == "xml":
    root = ET.fromstring(raw)
    header = root.find("Header")
    ls = header.find("LocalSettings")
    data = root[1]
    res = {"root": root.tag, "header": [c.tag for c in header], "ls": list(ls.attrib.items()),
           "record": header.findtext("Record_Number"), "crc": header.findtext("CRC_Checksum") or "",
           "data": data.tag, "data_attrib": dict(data.attrib),
           "items": [list(i.attrib.items()) for i in data]}
    dev = header.find("DeviceDatas")
    if dev is not None:
        res["device"] = [c.tag for c in dev] + [dev.find("FactoryInfo").get("FactoryID"), dev.find("TypeInfo").get("TypeID"), dev.findtext("Tag")]
else:
    text = raw.decode("utf-8")
    res = {"crlf": text.count("\r\n") == text.count("\n"), "bom": raw.startswith(b"\xef\xbb\xbf")}
    if form == "csv":
        res["rows"] = list(csv.reader(io.StringIO(text, newline=""), delimiter=sys.argv[3]))
    else:
        res["lines"] = text.splitlines()
print(json.dumps(res))
