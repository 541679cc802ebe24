# Writes linearisation-table files of every form into the folder argv[1].
import os, sys

out = sys.argv[1]


def put(name, text, encoding="utf-8"):
    open(os.path.join(out, name), "wb").write(text.encode(encoding))


def lin(name, points, count=None, device=True, root="VMT_Settings_File", dec=","):
    dev = ('<DeviceDatas><FactoryInfo FactoryID="97" FactoryName="M"/><TypeInfo TypeID="161" TypeName="P"/>'
           '</DeviceDatas>') if device else ""
    items = "".join('<Item ID="%d" InputValue="%s" InputUnit="m" InputUnitCode="45" OutputValue="%s" '
                    'OutputUnit="l" OutputUnitCode="41"/>' % (i + 1, a, b) for i, (a, b) in enumerate(points))
    n = len(points) if count is None else count
    put(name, '<?xml version="1.0" encoding="utf-8"?><%s><Header><Title>VMT</Title><Version>1.0.0.0</Version>'
        '<ModuleVersion>2.0.0.0</ModuleVersion><LocalSettings DecimalSeparator="%s" ListItemSeparator=";" '
        'DateFormat="yyyy.mm.dd" TimeFormat="h:mm:ss"/>%s<Record_Number>%d</Record_Number><CRC_Checksum/>'
        '</Header><VMT_Data>%s</VMT_Data></%s>' % (root, dec, dev, n, items, root))


lin("own.lin", [("0", "0"), ("1,5", "120,25"), ("3", "240")])
lin("oldroot.lin", [("0", "0"), ("2", "20")], root="Tarvo_VMT_Settings_File")
lin("point.xml", [("0.5", "1.25")], device=False, dec=".")
lin("nodevice.lin", [("0", "0")], device=False)
lin("count.lin", [("0", "0"), ("1", "1")], count=3)
put("old.lin", ";Tarvo Linarisation table\r\n0.0 0.0\r\n1.5 10.25\r\n3.0 20.5\r\n")
put("comma.csv", "Source [m],Output [m3]\r\n0.5,1.5\r\n2.5,7.25\r\n")
put("semi.csv", "Source [m];Output [l]\r\n0,50;1,50\r\nbad;line\r\n")
put("latin1.csv", "Source [m];Output [m³]\r\n1;2\r\n", encoding="latin-1")
