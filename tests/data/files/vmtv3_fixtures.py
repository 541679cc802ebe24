# Writes second-generation linearisation-table files into the folder argv[1].
import os, sys

out = sys.argv[1]


def put(name, text):
    open(os.path.join(out, name), "wb").write(text.encode("utf-8"))


def lin(name, points, count=None, device=True, user=False, dec=","):
    dev = ('<DeviceDatas><FactoryInfo FactoryID="97" FactoryName="M"/><TypeInfo TypeID="161" TypeName="P"/>'
           '</DeviceDatas>') if device else ""
    items = ""
    for i, (a, b) in enumerate(points):
        items += ('<Item ID="%d" InputValue="%s" InputUnit="m" InputUnitCode="45" OutputValue="%s" '
                  'OutputUnit="l" OutputUnitCode="41"' % (i + 1, a, b))
        if user:
            items += ' UserInputValue="%s0" UserInputUnit="cm" UserOutputValue="%s" UserOutputUnit="hl"' % (a, b)
        items += "/>"
    n = len(points) if count is None else count
    put(name, '<?xml version="1.0" encoding="utf-8"?><VMT_Settings_File><Header><Title>VMT</Title>'
        '<Version>1.0.0.0</Version><ModuleVersion>3.1.0</ModuleVersion><LocalSettings DecimalSeparator="%s" '
        'ListItemSeparator=";" DateFormat="yyyy.mm.dd" TimeFormat="h:mm:ss"/>%s<Record_Number>%d</Record_Number>'
        '<CRC_Checksum/></Header><VMT_Data%s>%s</VMT_Data></VMT_Settings_File>'
        % (dec, dev, n, ' UserValueModeOn="x"' if user else "", items))


lin("user.lin", [("1,5", "10"), ("3", "20,5")], user=True)
lin("plain.lin", [("1,5", "10"), ("3", "20,5")])
lin("nodevice.xml", [("0.5", "1")], device=False, dec=".")
lin("count.lin", [("1", "1"), ("2", "2")], count=3)
put("old.lin", ";Tarvo Linarisation table\r\n0.0 0.0\r\n1.5 10.25\r\n")
put("sniff.dat", "Source [m];Output [l]\r\n0,50;1,50\r\n")
put("table.txt", "Source [m];Output [l]\r\n0,50;1,50\r\n")
