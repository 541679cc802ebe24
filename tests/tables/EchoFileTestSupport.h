#pragma once
// Shared checks of our echo XML files by an independent reader (python:
// xml.etree for the tree, zlib for the CRC, base64 for the data elements).
#include "common/PythonRunner.h"

#include <QByteArray>
#include <QString>

namespace echotest {

// Prints "crc-ok" when the header CRC matches the CRC-32 of the attribute
// values and element texts below the root (UTF-16 LE), then "b64 <n>" with the
// number of encoded elements whose text decodes to XML, and "crlf-ok" when
// every Base64 line in the raw bytes is 76 characters but the last.
inline QByteArray PythonCheck(const QByteArray& file)
{
    const char* script = R"PY(
import sys, zlib, base64, xml.etree.ElementTree as ET, re
raw = sys.stdin.buffer.read()
root = ET.fromstring(raw)
hdr = root.find('Header'); crc_el = hdr.find('CRC'); stored = crc_el.text
crc_el.text = None
vals = []
def walk(el):
    for ch in el:
        vals.extend(ch.attrib.values())
        if len(ch) == 0 and ch.text: vals.append(ch.text)
        walk(ch)
walk(root)
c = zlib.crc32(''.join(vals).encode('utf-16-le')) & 0xffffffff
print('crc-ok' if '%08X' % c == stored else 'crc-bad %08X %s' % (c, stored))
n = 0
for el in root.iter():
    if len(el) == 0 and el.text and el.tag in ('ItemsData', 'ThCDSettingsData', 'THCDSRoot') and el.text.strip():
        inner = ET.fromstring(base64.b64decode(el.text))
        if inner.tag == el.tag: n += 1
print('b64', n)
lines_ok = True
for m in re.finditer(rb'>([A-Za-z0-9+/=\r\n]{77,})<', raw):
    parts = m.group(1).split(b'\r\n')
    if any(len(p) != 76 for p in parts[:-1]) or b'\n' in m.group(1).replace(b'\r\n', b''): lines_ok = False
print('crlf-ok' if lines_ok else 'crlf-bad')
)PY";
    const auto r = testsupport::RunPython(QString::fromUtf8(script), {}, file);
    return r.out + r.err;
}

// The file with its header CRC made anew over what it holds now, as our
// writer folds it; overCrLf: folded over the element texts with the CR LF
// line ends they carry on disk, as another system writes it.
inline QByteArray PythonRestampCrc(const QByteArray& file, bool overCrLf = false)
{
    const char* script = R"PY(
import sys, zlib, re, xml.etree.ElementTree as ET
raw = sys.stdin.buffer.read()
crlf = sys.argv[1] == 'crlf'
root = ET.fromstring(raw)
root.find('Header').find('CRC').text = None
vals = []
def walk(el):
    for ch in el:
        vals.extend(ch.attrib.values())
        if len(ch) == 0 and ch.text: vals.append(ch.text.replace('\n', '\r\n') if crlf else ch.text)
        walk(ch)
walk(root)
c = zlib.crc32(''.join(vals).encode('utf-16-le')) & 0xffffffff
sys.stdout.buffer.write(re.sub(rb'<CRC>[0-9A-F]{8}</CRC>', b'<CRC>%08X</CRC>' % c, raw, count=1))
)PY";
    const auto r = testsupport::RunPython(QString::fromUtf8(script), { overCrLf ? QStringLiteral("crlf") : QStringLiteral("lf") }, file);
    return r.exitCode == 0 ? r.out : QByteArray();
}

inline QByteArray PythonRestampCrcOverCrLf(const QByteArray& file)
{
    return PythonRestampCrc(file, true);
}

} // namespace echotest
