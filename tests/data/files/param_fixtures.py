# Writes parameter files of every form into the folder given as argv[1].
# Device of the files: manufacturer 97, type 161 unless a case says otherwise.
import os, sys

out = sys.argv[1]


def xml_file(name, root="Parameter_Settings_File", version="1.2.3.4", module="2.0.0.0",
             ls=("", ";", "yyyy.mm.dd", "h:mm:ss"), device=(97, 161), count=None, items=(),
             encoding="utf-8", truncate=None, decl="utf-8"):
    parts = ['<?xml version="1.0" encoding="%s"?>' % decl, "<%s>" % root, "<Header>", "<Title>parameter list</Title>"]
    if version is not None:
        parts.append("<Version>%s</Version>" % version)
    if module is not None:
        parts.append("<ModuleVersion>%s</ModuleVersion>" % module)
    if ls is not None:
        parts.append('<LocalSettings DecimalSeparator="%s" ListItemSeparator="%s" DateFormat="%s" '
                     'DateSeparator="." TimeFormat="%s" TimeSeparator=":"/>' % ls)
    parts.append('<Creation Date="2024.03.05" Time="14:07:09"/>')
    if device is not None:
        parts.append('<DeviceDatas><FactoryInfo FactoryID="%d" FactoryName="Maker"/>'
                     '<TypeInfo TypeID="%d" TypeName="P350"/><SerialNumber>12345</SerialNumber>'
                     '<DevID>12345</DevID><Tag>TANK-Ä1</Tag><Descriptor>DESC</Descriptor>'
                     '<Messages>MSG</Messages><Date>2024.01.02</Date></DeviceDatas>' % device)
    n = len(items) if count is None else count
    parts.append("<Record_Number>%s</Record_Number><CRC_Checksum></CRC_Checksum></Header>" % n)
    parts.append("<Parameters_Data>")
    for it in items:
        parts.append("<Item %s/>" % " ".join('%s="%s"' % kv for kv in it))
    parts.append("</Parameters_Data></%s>" % root)
    data = "\n".join(parts).encode(encoding)
    if truncate:
        data = data[:truncate]
    open(os.path.join(out, name), "wb").write(data)


def text_file(name, lines, encoding="utf-8", eol="\r\n"):
    open(os.path.join(out, name), "wb").write(eol.join(lines).encode(encoding) + eol.encode())


comma = (",", ";", "yyyy.mm.dd", "h:mm:ss")
point = (".", ",", "dd/mm/yyyy", "hh:mm:ss")
good = [(("ID", "1"), ("Type", "0"), ("Value", "12,5")), (("ID", "2"), ("Type", "1"), ("Value", "7")),
        (("ID", "3"), ("Type", "3"), ("Value", "hello")), (("ID", "4"), ("Type", "2"), ("Value", "XY34"))]
xml_file("own.par", ls=comma, items=good)
xml_file("oldroot.par", root="Tarvo_Parameter_Settings_File", ls=comma, items=good)
xml_file("point.xml", ls=point, device=None, items=[(("ID", "1"), ("Type", "0"), ("Value", "33.25"))])
xml_file("othertype.par", ls=comma, device=(97, 177), items=good)
xml_file("countmore.par", ls=comma, count=6, items=good)
xml_file("countless.par", ls=comma, count=2, items=good)
xml_file("nocount.par", ls=comma, count="", items=good)
xml_file("novalue.par", ls=comma, items=good[:3] + [(("ID", "4"), ("Type", "2"))])
xml_file("truncated.par", ls=comma, items=good, truncate=420)
xml_file("nodevice.par", ls=comma, device=None, items=good)
xml_file("nomodule_v2.par", version="2.0.0.0", module=None, ls=comma, items=good)
xml_file("nomodule_v3.par", version="3.0.0.0", module=None, ls=comma, items=good)
xml_file("emptyversion.par", version="", ls=comma, items=good)
xml_file("nolocal_v2.par", version="2.0.0.0", ls=None, items=[(("ID", "1"), ("Type", "0"), ("Value", "40"))])
xml_file("nolocal_v3.par", ls=None, items=good)
xml_file("latin1.xml", ls=comma, device=None, decl="ISO-8859-1", encoding="latin-1",
         items=[(("ID", "3"), ("Type", "3"), ("Value", "Füllstand"))])
xml_file("notfound.par", ls=comma, items=good + [(("ID", "99"), ("Type", "0"), ("Value", "1"))])
xml_file("groups.par", ls=comma, items=[(("ID", "1"), ("Type", "0"), ("Value", "1"), ("Group", "Calibration")),
                                         (("ID", "2"), ("Type", "1"), ("Value", "2"), ("Group", "Information"))])

text_file("comma.csv", ["Parameter Identification Number,Parameter Type,Parameter Value",
                        "P01,0,12.75", "P02,1,250", "P03,3,0012", "P04,2,AB12"])
text_file("semicolon.csv", ["Parameter Identification Number;Parameter Type;Parameter Value",
                            "P01;0;12,75", "P02;1;250"])
text_file("badnumber.csv", ["Parameter Identification Number;Parameter Type;Parameter Value",
                            "P01;0;twelve", "P02;1;250"])
text_file("badheader.csv", ["Parameter Id;Type;Value", "P01;0;1"])
text_file("comma.txt", ["[TypeID=161]", "TAG=TANK1", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=3",
                        "P01_VALUE=12,75", "P02_VALUE=250", "P04_VALUE=0012"])
text_file("point.bak", ["[TypeID=161]", "TAG=TANK1", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=2",
                        "P01_VALUE=9.5", "P02_VALUE=3"], eol="\n")
text_file("latin1.txt", ["[TypeID=161]", "TAG=Füll", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=1",
                         "P03_VALUE=Größe"], encoding="latin-1")
text_file("textcount.txt", ["[TypeID=161]", "TAG=T", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=5",
                            "P01_VALUE=1"])
text_file("wordvalue.txt", ["[TypeID=161]", "TAG=T", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=1",
                            "P01_VALUE=abcdef"])

# A parameter named twice, in every form.
xml_file("repeat.par", ls=comma, items=good + [(("ID", "1"), ("Type", "0"), ("Value", "99"))])
text_file("repeat.csv", ["Parameter Identification Number;Parameter Type;Parameter Value",
                         "P01;0;12,75", "P02;1;250", "P01;0;99"])
text_file("repeat.txt", ["[TypeID=161]", "TAG=T", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=3",
                         "P01_VALUE=12,75", "P02_VALUE=250", "P01_VALUE=99"])
# More parameters than the device's table holds (six): refused before any is built.
many = [(("ID", str(i)), ("Type", "0"), ("Value", "1")) for i in range(1, 8)]
xml_file("toomany.par", ls=comma, items=many)
text_file("toomany.csv", ["Parameter Identification Number;Parameter Type;Parameter Value"]
          + ["P%02d;0;1" % i for i in range(1, 8)])
