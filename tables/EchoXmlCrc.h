#pragma once
// The check of a stored CRC over an echo-map or threshold-curve document.
// Our writers fold texts with line breaks as a parser returns them (LF);
// files written on other systems may have folded their Base64 texts with the
// CR LF they carry on disk. Either form is accepted on reading.
#include <cstdint>

namespace pugi {
class xml_document;
}

namespace echoxml {

// The CRC of the document element's values with every LF of an element text
// folded as CR LF (attribute values as they stand).
uint32_t GetXmlCRC32WithCRLFTexts(const pugi::xml_document& doc);
// True when the stored CRC matches the LF form or the CR LF form.
bool XmlCRC32Matches(const pugi::xml_document& doc, uint32_t stored);

} // namespace echoxml
